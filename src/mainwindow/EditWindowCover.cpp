// The cover over the window's content while it is minimised, so that its miniature (and any
// preview the desktop takes of it then) shows nothing of the database.

#include "mainwindow/EditWindowController.h"

#include "util/ApplicationDelegate.h"
#include "controls/KeyloftColors.h"
#include "ui_MVBlockerView.h"

#include <QEvent>
#include <QMainWindow>
#include <QStackedWidget>

bool EditWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_screens && event->type() == QEvent::Resize && m_blockerView && m_blockerView->isVisible())
        m_blockerView->setGeometry(m_screens->rect());
    if (watched == window() && event->type() == QEvent::WindowStateChange) {
        if (window()->isMinimized())
            windowWillMiniaturize();
        else
            windowDidDeminiaturize();
    }
    return WindowController::eventFilter(watched, event);
}

void EditWindowController::windowWillMiniaturize() {
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    if (app ? app->isLocked() : !m_showingContent)
        return;
    if (!m_blockerView) {
        m_blockerView = new QWidget(m_screens);
        Ui::MVBlockerView ui;
        ui.setupUi(m_blockerView);
        QPalette palette = m_blockerView->palette();
        palette.setColor(QPalette::Window, KeyloftColors::keyloftBlueColor());
        m_blockerView->setPalette(palette);
    }
    m_blockerView->setGeometry(m_screens->rect());
    m_blockerView->raise();
    m_blockerView->show();
}

void EditWindowController::windowDidDeminiaturize() {
    if (m_blockerView)
        m_blockerView->hide();
}
