#pragma once

// The session framework: the sync session and its state, and the shared services.
#include "foundation/Clock.h"
#include "corekeyloft/CloudServerConfiguration.h"
#include "corekeyloft/CoreKeyloftConstants.h"
#include "corekeyloft/KeyloftSyncState.h"
#include "corekeyloft/MVAuthorizationResult.h"
#include "corekeyloft/MVBundledURLHandler.h"
#include "corekeyloft/MVEraseboard.h"
#include "corekeyloft/MVLogger.h"
#include "corekeyloft/MVPasswordStrength.h"
#include "corekeyloft/MVSession.h"
#include "corekeyloft/MVSessionApplyDelegate.h"
#include "corekeyloft/MVSessionClient.h"
#include "corekeyloft/MVSessionEngine.h"
#include "corekeyloft/MVSessionManager.h"
