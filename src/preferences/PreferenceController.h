#pragma once

#include "util/WindowController.h"

class OLGeneralPreferenceViewController;
class OLLockingPreferenceViewController;
class OLPasswordPreferenceViewController;
class OLPreferenceTabViewController;
class OLPreferenceViewController;
class OLSyncPreferenceViewController;
class OLUpdatePreferenceViewController;
class QMenuBar;

// The preference window: one tab per pane, in a fixed order (General, Sync, Locking,
// Passwords, Updates). Closing the window keeps the controller and its panes.
class PreferenceController : public WindowController {
    Q_OBJECT
public:
    enum TabIndex { GeneralTab = 0, SyncTab = 1, LockingTab = 2, PasswordTab = 3, UpdateTab = 4 };
    static QString syncTabIdentifier() { return QStringLiteral("SyncTabIdentifier"); }
    // The Window menu's item of this window.
    static constexpr int WindowMenuItemTag = 11222;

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
    // Hides and disables the Window menu's item of this window, then closes the window.
    void dismiss();
    // Shows (and enables) or hides the item with WindowMenuItemTag in the main menu's Window menu.
    static void setWindowMenuItemVisible(bool visible);
    // The shortcuts of `menuBar`'s commands also work while this window is active.
    void forwardShortcutsOf(QMenuBar* menuBar);

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class T> T* paneAt(int index);

    OLPreferenceTabViewController* m_tabs = nullptr;
};
