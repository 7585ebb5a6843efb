#pragma once

#include "WindowController.h"

// The getting-started window of the helper agent.
class MVOGettingStartedWindowController : public WindowController {
    Q_OBJECT
public:
    explicit MVOGettingStartedWindowController(QObject* parent = nullptr);
};
