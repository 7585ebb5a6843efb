#include "OLHotKeyPanelController.h"

OLHotKeyPanelController::OLHotKeyPanelController(QObject* parent)
    : WindowController(QStringLiteral("OLHotKeyPanel"), parent) {}

void OLHotKeyPanelController::setWindowLevel(int level) {
    m_windowLevel = level;
    QWidget* w = window();
    const bool onTop = level > 0;
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        w->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

void OLHotKeyPanelController::close() {
    WindowController::close();
    m_showWindowCalled = false;
}
