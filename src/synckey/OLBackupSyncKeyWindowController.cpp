/*
 * Hosts the backup wizard in a window of its own that can be closed and shown again. Loading
 * creates one coordinator and puts it into the window; an event filter tells the coordinator when
 * the window closes. Showing looks at the coordinator's page stack and sets the content again if
 * it is empty.
 */
#include "synckey/OLBackupSyncKeyWindowController.h"

#include "synckey/OLSyncKeyCoordinators.h"

#include <QEvent>
#include <QShortcut>

OLBackupSyncKeyWindowController::OLBackupSyncKeyWindowController(QObject* parent)
    : WindowController(QStringLiteral("OLBackupSyncKeyWindowController"), parent) {}

std::unique_ptr<QWidget> OLBackupSyncKeyWindowController::loadWindow() {
    // The raw pointer is wrapped at once, so ownership passes to the base class with the return
    // value.
    return std::unique_ptr<QWidget>(OLNavigationCoordinatorViewController::makeWizardWindow());
}

void OLBackupSyncKeyWindowController::windowDidLoad() {
    QWidget* w = window();
    w->installEventFilter(this);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    // Escape goes through close(), so it raises the same Close event as the title bar button and
    // the coordinator hears of it too.
    connect(escape, &QShortcut::activated, w, &QWidget::close);
    m_navCoordinator = OLBackupSyncKeyNavigationCoordinatorViewController::initFromStoryboard(w);
    // Set before the coordinator becomes the window's content, so it already holds when the wizard
    // is put in place.
    m_navCoordinator->setPresentedIndependently(true);
    OLNavigationCoordinatorViewController::setContentViewController(w, m_navCoordinator);
}

void OLBackupSyncKeyWindowController::showWindow() {
    QWidget* w = window();
    // Shown again after a close: the emptied wizard starts at its landing page.
    if (m_navCoordinator && m_navCoordinator->navigationStack().isEmpty()) {
        const QString title = w->windowTitle(); // the application's title for the window stays
        OLNavigationCoordinatorViewController::setContentViewController(w, m_navCoordinator);
        w->setWindowTitle(title);
    }
    // Comes last, so the window appears with its content already in place.
    WindowController::showWindow();
}

bool OLBackupSyncKeyWindowController::eventFilter(QObject* watched, QEvent* event) {
    // isWindowLoaded() is tested before window() is called, so a window that is not loaded is
    // never asked for here.
    if (event->type() == QEvent::Close && isWindowLoaded() && watched == window() && m_navCoordinator)
        m_navCoordinator->windowWillClose();
    // The Close event is passed on after the coordinator has been told, so the filter itself does
    // not hold up the closing.
    return WindowController::eventFilter(watched, event);
}
