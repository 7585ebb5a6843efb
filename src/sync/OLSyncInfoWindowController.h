#pragma once

#include "WindowController.h"

// The sync information window.
class OLSyncInfoWindowController : public WindowController {
    Q_OBJECT
public:
    explicit OLSyncInfoWindowController(QObject* parent = nullptr);
};
