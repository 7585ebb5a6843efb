#pragma once

#include "WindowController.h"

// The wizard that shows this device's sync key to another device.
class OLOnBoardAnotherDeviceWindowController : public WindowController {
    Q_OBJECT
public:
    explicit OLOnBoardAnotherDeviceWindowController(QObject* parent = nullptr);
};
