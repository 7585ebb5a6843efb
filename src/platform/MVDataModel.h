#pragma once

// The data model: records over the encrypted database, their fetches and search, the
// schema and its initial data.
#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMEntryFieldValueDelegate.h"
#include "platform/datamodel/DMField.h"
#include "platform/datamodel/DMFileAttachment.h"
#include "platform/datamodel/DMMode.h"
#include "platform/datamodel/DMNotifications.h"
#include "platform/datamodel/DMOneTimePassword.h"
#include "platform/datamodel/DMPasteboard.h"
#include "platform/datamodel/DMPreferences.h"
#include "platform/datamodel/DMSampleDataTranslator.h"
#include "platform/datamodel/DMSession.h"
#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DMType.h"
#include "platform/datamodel/DataModel.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/datamodel/OrlithInfo.h"
#include "platform/datamodel/OrlithSchemaManager.h"
