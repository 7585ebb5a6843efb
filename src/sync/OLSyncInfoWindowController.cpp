#include "OLSyncInfoWindowController.h"

OLSyncInfoWindowController::OLSyncInfoWindowController(QObject* parent)
    : WindowController(QStringLiteral("OLSyncInfoWindowController"), parent) {}
