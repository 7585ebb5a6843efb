/*
 * Builds the settings window with its five panes and gives access to them by position or by
 * identifier. Code that needs a pane goes through contentViewController, which asks for the window
 * first, because the tabs exist only after loadWindow has run. An event filter on the window
 * handles the closing keys and hides the matching entry in the main windows' Window menu however
 * the window is closed.
 */
#include "preferences/PreferenceController.h"

#include "preferences/OLGeneralPreferenceViewController.h"
#include "preferences/OLLockingPreferenceViewController.h"
#include "preferences/OLPasswordPreferenceViewController.h"
#include "preferences/OLPreferenceTabViewController.h"
#include "preferences/OLSyncPreferenceViewController.h"
#include "preferences/OLUpdatePreferenceViewController.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
// The property that carries a pane's identifier, written in loadWindow and read when a tab is
// looked up or reported.
const char* const IdentifierProperty = "tabIdentifier";
}

PreferenceController::PreferenceController(QObject* parent) : WindowController(QStringLiteral("Preferences"), parent) {}

QString PreferenceController::windowTitle() {
    return tr("Settings");
}

std::unique_ptr<QWidget> PreferenceController::loadWindow() {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(windowTitle());
    m_tabs = new OLPreferenceTabViewController(window.get());
    // Every tab in sight: the window is made wide enough for all of them.
    m_tabs->setUsesScrollButtons(false);
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(m_tabs);

    // The panes are created without a parent; addTab hands them to the tab widget, which deletes
    // them.
    const auto add = [this](OLPreferenceViewController* pane, const QString& label, const QString& identifier) {
        pane->setProperty(IdentifierProperty, identifier);
        m_tabs->addTab(pane, label);
    };
    // The order of these calls must match the tab constants given to paneAt. A pane in another
    // position would fail the cast there and come back as null.
    add(new OLGeneralPreferenceViewController, tr("General"), QStringLiteral("GeneralTabIdentifier"));
    add(new OLSyncPreferenceViewController, tr("Sync"), syncTabIdentifier());
    add(new OLLockingPreferenceViewController, tr("Locking"), QStringLiteral("LockingTabIdentifier"));
    add(new OLPasswordPreferenceViewController, tr("Passwords"), QStringLiteral("PasswordTabIdentifier"));
    add(new OLUpdatePreferenceViewController, tr("Updates"), QStringLiteral("UpdateTabIdentifier"));
    // Wide enough for every tab, so the tab bar never scrolls.
    m_tabs->tabBar()->setUsesScrollButtons(false);
    m_tabs->tabBar()->setExpanding(false);
    const QMargins margins = layout->contentsMargins();
    // Measured after the last tab is added. With a tab bar hint of 500 and side margins of 9 each,
    // the second value is 500 + 9 + 9 + 24 = 542, which wins over a window hint of 480.
    window->setMinimumWidth(std::max(window->minimumSizeHint().width(),
                                     m_tabs->tabBar()->sizeHint().width() + margins.left() + margins.right() + 24));
    window->installEventFilter(this);
    return window;
}

OLPreferenceTabViewController* PreferenceController::contentViewController() {
    // Called for its effect: m_tabs is set while the window is being loaded.
    window();
    return m_tabs;
}

// Null when there are no tabs, when the index is out of range or when the pane there is of another
// class, so callers have to check.
template <class T> T* PreferenceController::paneAt(int index) {
    OLPreferenceTabViewController* tabs = contentViewController();
    return tabs ? qobject_cast<T*>(tabs->widget(index)) : nullptr;
}

OLGeneralPreferenceViewController* PreferenceController::generalTabViewController() {
    return paneAt<OLGeneralPreferenceViewController>(GeneralTab);
}

OLPreferenceViewController* PreferenceController::syncTabViewController() {
    return paneAt<OLPreferenceViewController>(SyncTab);
}

OLSyncPreferenceViewController* PreferenceController::syncPane() {
    return paneAt<OLSyncPreferenceViewController>(SyncTab);
}

OLLockingPreferenceViewController* PreferenceController::lockingTabViewController() {
    return paneAt<OLLockingPreferenceViewController>(LockingTab);
}

OLPasswordPreferenceViewController* PreferenceController::passwordTabViewController() {
    return paneAt<OLPasswordPreferenceViewController>(PasswordTab);
}

OLUpdatePreferenceViewController* PreferenceController::updateTabViewController() {
    return paneAt<OLUpdatePreferenceViewController>(UpdateTab);
}

// The tab is selected before the window is shown, so it opens on the right pane. An unknown
// identifier keeps the current tab, and the window is shown all the same.
void PreferenceController::showTabWithIdentifier(const QString& identifier) {
    OLPreferenceTabViewController* tabs = contentViewController();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->property(IdentifierProperty).toString() == identifier)
            tabs->setCurrentIndex(i);
    showWindow();
}

QString PreferenceController::selectedTabIdentifier() {
    QWidget* pane = contentViewController()->currentWidget();
    return pane ? pane->property(IdentifierProperty).toString() : QString();
}

void PreferenceController::dismiss() {
    // The Close branch of eventFilter does this as well; repeating it changes nothing.
    setWindowMenuItemVisible(false);
    close();
}

// Looks through the menu bar of each main window for the menu titled "Window". The mnemonic mark
// is removed first, so "&Window" matches, and the comparison uses the translated title. Items are
// recognised by their "tag" property, and submenus are not searched.
void PreferenceController::setWindowMenuItemVisible(bool visible) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(top);
        if (!main || !main->menuBar())
            continue;
        for (QAction* menuAction : main->menuBar()->actions()) {
            QMenu* menu = menuAction->menu();
            if (!menu || menu->title().remove(QLatin1Char('&')) != tr("Window"))
                continue;
            for (QAction* item : menu->actions()) {
                if (item->property("tag").toInt() == WindowMenuItemTag) {
                    item->setVisible(visible);
                    item->setEnabled(visible);
                }
            }
        }
    }
}

// Adds the menu actions to the settings window too, so that their shortcuts work while it is
// active. Only actions that have a shortcut at the time of the call are taken.
void PreferenceController::forwardShortcutsOf(QMenuBar* menuBar) {
    QWidget* target = window();
    // A std::function because the lambda calls itself for submenus; capturing by reference is
    // enough, as it runs only within this call.
    std::function<void(QMenu*)> addAll = [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->menu())
                addAll(action->menu());
            else if (!action->shortcut().isEmpty())
                target->addAction(action);
        }
    };
    for (QAction* top : menuBar->actions())
        if (top->menu())
            addAll(top->menu());
}

bool PreferenceController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window()) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Escape and the platform's close shortcut both dismiss the window, and returning true
            // keeps the key from being handled further.
            if (key->key() == Qt::Key_Escape || key->matches(QKeySequence::Close)) {
                dismiss();
                return true;
            }
        } else if (event->type() == QEvent::Close) {
            // Covers closing by the title bar. The event is passed on, so the close itself goes
            // ahead.
            setWindowMenuItemVisible(false);
        }
    }
    return WindowController::eventFilter(watched, event);
}
