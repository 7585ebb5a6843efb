#pragma once

#include "WindowController.h"

class OLGeneralPreferenceViewController;
class OLLockingPreferenceViewController;
class OLPasswordPreferenceViewController;
class OLPreferenceTabViewController;
class OLPreferenceViewController;
class OLSyncPreferenceViewController;
class OLUpdatePreferenceViewController;

// The preference window: one tab per pane, in a fixed order (General, Sync, Locking,
// Passwords, Updates). Closing the window keeps the controller and its panes.
class PreferenceController : public WindowController {
    Q_OBJECT
public:
    enum TabIndex { GeneralTab = 0, SyncTab = 1, LockingTab = 2, PasswordTab = 3, UpdateTab = 4 };
    static QString syncTabIdentifier() { return QStringLiteral("SyncTabIdentifier"); }

    explicit PreferenceController(QObject* parent = nullptr);

    // "Settings", the window's title.
    static QString windowTitle();

    OLPreferenceTabViewController* contentViewController();
    OLGeneralPreferenceViewController* generalTabViewController();
    OLPreferenceViewController* syncTabViewController();
    OLSyncPreferenceViewController* syncPane();
    OLLockingPreferenceViewController* lockingTabViewController();
    OLPasswordPreferenceViewController* passwordTabViewController();
    OLUpdatePreferenceViewController* updateTabViewController();

    // Selects the tab with that identifier (and shows the window).
    void showTabWithIdentifier(const QString& identifier);
    QString selectedTabIdentifier();
    // Closes the window.
    void dismiss();

protected:
    std::unique_ptr<QWidget> loadWindow() override;

private:
    template <class T> T* paneAt(int index);

    OLPreferenceTabViewController* m_tabs = nullptr;
};
