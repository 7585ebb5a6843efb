#include "OLOnBoardAnotherDeviceWindowController.h"

OLOnBoardAnotherDeviceWindowController::OLOnBoardAnotherDeviceWindowController(QObject* parent) : WindowController(QStringLiteral("OLOnBoardAnotherDeviceWindowController"), parent) {}
