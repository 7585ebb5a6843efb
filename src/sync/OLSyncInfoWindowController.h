#pragma once

#include "util/WindowController.h"

class OLSyncInfoViewController;

// The Sync Information window: the page of the other copies this database syncs with.
class OLSyncInfoWindowController : public WindowController {
    Q_OBJECT
public:
    explicit OLSyncInfoWindowController(QObject* parent = nullptr);

    OLSyncInfoViewController* contentViewController();
    // The page is about to appear each time the window is shown: its list is read again.
    void showWindow() override;

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;

private:
    OLSyncInfoViewController* m_page = nullptr;
};
