#pragma once

#include <QDialog>

// The sheet that reports an existing cloud account for the entered address: scan the sync
// key of that account, set up later, or cancel.
class KFAccountExistsWindowController : public QDialog {
    Q_OBJECT
public:
    enum ReturnCode { Cancel = 0, ScanSyncKey = 1000, SetupLater = 1001 };

    explicit KFAccountExistsWindowController(QWidget* parent = nullptr);
};
