#include "OLOnBoardThisDeviceWindowController.h"

OLOnBoardThisDeviceWindowController::OLOnBoardThisDeviceWindowController(QObject* parent)
    : WindowController(QStringLiteral("OLOnBoardThisDeviceWindowController"), parent) {}
