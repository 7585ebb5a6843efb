#pragma once

// The session framework: the sync session and its state, and the shared services.
#include "platform/foundation/Clock.h"
#include "platform/corekeyloft/CloudServerConfiguration.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVAuthorizationResult.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVPasswordStrength.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionApplyDelegate.h"
#include "platform/corekeyloft/MVSessionClient.h"
#include "platform/corekeyloft/MVSessionEngine.h"
#include "platform/corekeyloft/MVSessionManager.h"
