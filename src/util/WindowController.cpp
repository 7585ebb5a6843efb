/*
 * Creates the window on first use and runs the loading steps in a fixed order: loadWindow(),
 * naming, windowDidLoad(), then the document's callback.
 */
#include "util/WindowController.h"

WindowController::WindowController(const QString& windowNibName, QObject* parent)
    : QObject(parent), m_nibName(windowNibName) {}

WindowController::~WindowController() = default;

QWidget* WindowController::window() {
    if (!m_window) {
        m_window = loadWindow();
        if (m_window)
            m_window->setObjectName(m_nibName);
        // m_window is already set, so an override can call window() without starting a second
        // load.
        windowDidLoad();
        if (m_document)
            m_document->windowControllerDidLoadNib(this);
    }
    return m_window.get();
}

void WindowController::showWindow() {
    QWidget* w = window();
    if (!w)
        return;
    w->show();
    w->raise();
    w->activateWindow();
}

void WindowController::close() {
    // A window that is hidden or was never loaded emits no windowDidClose().
    if (m_window && m_window->isVisible()) {
        m_window->close();
        emit windowDidClose();
    }
}

std::unique_ptr<QWidget> WindowController::loadWindow() {
    return std::make_unique<QWidget>();
}
