#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QString>

#include <functional>

class AppDelegate;
class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
struct OLAppMenuState;

// The application menu of the delegate: builds the menu bar on a main window, ties each command
// to its action, and enables, names and hides the items by the menu's rules before they show and
// whenever the lock state changes. Connections use the delegate as their context.
class AppMenuBar {
    // The menu's texts keep the delegate's translation context.
    Q_DECLARE_TR_FUNCTIONS(AppDelegate)
public:
    explicit AppMenuBar(AppDelegate& app) : m_app(app) {}

    QMenuBar* installMenuBar(QMainWindow* window);
    QAction* menuAction(const QString& selector) const { return m_menuActions.value(selector); }
    void validateMenuItems();
    OLAppMenuState menuState() const;
    bool isValidActionDuringSync(const QString& selector) const;
    // False for a command whose window has no content yet (its menu item is disabled).
    static bool isWindowBuilt(const QString& selector);

private:
    QAction* addMenuAction(QMenu* menu, const QString& selector, const QString& title, std::function<void()> run);

    AppDelegate& m_app;
    QHash<QString, QAction*> m_menuActions;
};
