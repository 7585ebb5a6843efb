#pragma once

// The data model: records over the encrypted database, their fetches and search, the
// schema and its initial data.
#include "datamodel/DMCategory.h"
#include "datamodel/DMEntry.h"
#include "datamodel/DMEntryFieldValueDelegate.h"
#include "datamodel/DMField.h"
#include "datamodel/DMFileAttachment.h"
#include "datamodel/DMMode.h"
#include "datamodel/DMNotifications.h"
#include "datamodel/DMOneTimePassword.h"
#include "datamodel/DMPasteboard.h"
#include "datamodel/DMPreferences.h"
#include "datamodel/DMSampleDataTranslator.h"
#include "datamodel/DMSession.h"
#include "datamodel/DMSql.h"
#include "datamodel/DMType.h"
#include "datamodel/DataModel.h"
#include "datamodel/DataModelException.h"
#include "datamodel/MVStatisticsMessenger.h"
#include "datamodel/OrlithInfo.h"
#include "datamodel/OrlithSchemaManager.h"
