// The cover over the window's content while it is minimised, so that its miniature (and any
// preview the desktop takes of it then) shows nothing of the database.

#include "mainwindow/EditWindowCover.h"

#include "controls/KeyloftColors.h"
#include "mainwindow/EditWindowController.h"
#include "ui_MVBlockerView.h"
#include "util/ApplicationDelegate.h"

#include <QStackedWidget>

EditWindowCover::EditWindowCover(EditWindowController& window) : m_window(window) {}

void EditWindowCover::screensResized() {
    if (m_blockerView && m_blockerView->isVisible())
        m_blockerView->setGeometry(m_window.m_screens->stack()->rect());
}

void EditWindowCover::windowWillMiniaturize() {
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    if (app ? app->isLocked() : !m_window.m_screens->showingContent())
        return;
    QStackedWidget* screens = m_window.m_screens->stack();
    if (!m_blockerView) {
        m_blockerView = new QWidget(screens);
        Ui::MVBlockerView ui;
        ui.setupUi(m_blockerView);
        QPalette palette = m_blockerView->palette();
        palette.setColor(QPalette::Window, KeyloftColors::keyloftBlueColor());
        m_blockerView->setPalette(palette);
    }
    m_blockerView->setGeometry(screens->rect());
    m_blockerView->raise();
    m_blockerView->show();
}

void EditWindowCover::windowDidDeminiaturize() {
    if (m_blockerView)
        m_blockerView->hide();
}
