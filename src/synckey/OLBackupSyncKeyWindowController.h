#pragma once

#include "util/WindowController.h"

#include <QPointer>

class OLBackupSyncKeyNavigationCoordinatorViewController;

// The "Backup Sync Key" window: the backup wizard in a window of its own. The controller and its
// coordinator are kept between showings; closing the window stops a print in preparation and
// empties the wizard, so that the next showing starts at its landing page.
class OLBackupSyncKeyWindowController : public WindowController {
    Q_OBJECT
public:
    explicit OLBackupSyncKeyWindowController(QObject* parent = nullptr);

    OLBackupSyncKeyNavigationCoordinatorViewController* navCoordinator() const { return m_navCoordinator; }
    void showWindow() override;

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<OLBackupSyncKeyNavigationCoordinatorViewController> m_navCoordinator;
};
