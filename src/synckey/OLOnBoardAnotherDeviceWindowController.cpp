/*
 * Keeps one wizard coordinator in a window that Escape closes. Loading the window makes the
 * coordinator and installs it, which runs its viewWillAppear; a later showing runs that again on
 * the same coordinator, unless the window is still visible.
 */
#include "synckey/OLOnBoardAnotherDeviceWindowController.h"

#include "synckey/OLSyncKeyCoordinators.h"

#include <QShortcut>

OLOnBoardAnotherDeviceWindowController::OLOnBoardAnotherDeviceWindowController(QObject* parent)
    : WindowController(QStringLiteral("OLOnBoardAnotherDeviceWindowController"), parent) {}

std::unique_ptr<QWidget> OLOnBoardAnotherDeviceWindowController::loadWindow() {
    return std::unique_ptr<QWidget>(OLNavigationCoordinatorViewController::makeWizardWindow());
}

void OLOnBoardAnotherDeviceWindowController::windowDidLoad() {
    QWidget* w = window();
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    connect(escape, &QShortcut::activated, w, &QWidget::close);
    m_coordinator = OLOnBoardAnotherDeviceNavigationCoordinatorViewController::initFromStoryboard(w);
    OLNavigationCoordinatorViewController::setContentViewController(w, m_coordinator);
}

void OLOnBoardAnotherDeviceWindowController::showWindow() {
    QWidget* w = window();
    // The first showing was prepared when the window loaded; each later one encrypts anew.
    if (!m_firstShowing && !w->isVisible()) {
        // Installing the coordinator runs its viewWillAppear, which can put the page's title on
        // the window, so the title is saved before and restored after.
        const QString title = w->windowTitle(); // the application's title for the window stays
        OLNavigationCoordinatorViewController::setContentViewController(w, m_coordinator);
        w->setWindowTitle(title);
    }
    m_firstShowing = false;
    WindowController::showWindow();
}
