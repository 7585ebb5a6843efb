#pragma once

#include "WindowController.h"

// The window that backs up the sync key.
class OLBackupSyncKeyWindowController : public WindowController {
    Q_OBJECT
public:
    explicit OLBackupSyncKeyWindowController(QObject* parent = nullptr);
};
