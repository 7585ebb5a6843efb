// The cover over the window's content while it is minimised, so that its miniature (and any
// preview the desktop takes of it then) shows nothing of the database.

#include "mainwindow/EditWindowCover.h"

#include "controls/KeyloftColors.h"
#include "mainwindow/EditWindowController.h"
#include "ui_MVBlockerView.h"
#include "util/ApplicationDelegate.h"

#include <QEvent>
#include <QStackedWidget>

EditWindowCover::EditWindowCover(EditWindowController& window) : m_window(window) {}

// Must run before windowWillMiniaturize, which uses the pointers stored here as the cover's parent
// and size.
void EditWindowCover::watch(QWidget* window, QStackedWidget* screens) {
    m_watchedWindow = window;
    m_screens = screens;
    window->installEventFilter(this);
    screens->installEventFilter(this);
}

bool EditWindowCover::eventFilter(QObject* watched, QEvent* event) {
    // The cover is a plain child of the stack, not one of its pages, so nothing else resizes it
    // with the stack.
    if (watched == m_screens && event->type() == QEvent::Resize && m_blockerView && m_blockerView->isVisible())
        m_blockerView->setGeometry(m_screens->rect());
    // Qt sends this event after the state has changed, so isMinimized gives the new state.
    // Maximising also takes the else branch, where hiding an already hidden cover changes nothing.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange) {
        if (m_watchedWindow->isMinimized())
            m_window.windowWillMiniaturize();
        else
            m_window.windowDidDeminiaturize();
    }
    return QObject::eventFilter(watched, event);
}

void EditWindowCover::windowWillMiniaturize() {
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    // Without an application delegate, the screen on show decides instead of the lock state.
    if (app ? app->isLocked() : !m_window.m_screens->showingContent())
        return;
    if (!m_blockerView) {
        m_blockerView = new QWidget(m_screens);
        Ui::MVBlockerView ui;
        ui.setupUi(m_blockerView);
        QPalette palette = m_blockerView->palette();
        palette.setColor(QPalette::Window, KeyloftColors::keyloftBlueColor());
        m_blockerView->setPalette(palette);
    }
    // Set on every call, because the filter skips resizes while the cover is hidden.
    m_blockerView->setGeometry(m_screens->rect());
    m_blockerView->raise();
    m_blockerView->show();
}

void EditWindowCover::windowDidDeminiaturize() {
    if (m_blockerView)
        m_blockerView->hide();
}
