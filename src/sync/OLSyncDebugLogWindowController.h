#pragma once

#include "WindowController.h"

// The sync debug log window.
class OLSyncDebugLogWindowController : public WindowController {
    Q_OBJECT
public:
    explicit OLSyncDebugLogWindowController(QObject* parent = nullptr);
};
