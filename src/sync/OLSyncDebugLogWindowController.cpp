#include "OLSyncDebugLogWindowController.h"

OLSyncDebugLogWindowController::OLSyncDebugLogWindowController(QObject* parent)
    : WindowController(QStringLiteral("OLSyncDebugLogWindowController"), parent) {}
