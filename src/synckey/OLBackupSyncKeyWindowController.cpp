#include "OLBackupSyncKeyWindowController.h"

OLBackupSyncKeyWindowController::OLBackupSyncKeyWindowController(QObject* parent) : WindowController(QStringLiteral("OLBackupSyncKeyWindowController"), parent) {}
