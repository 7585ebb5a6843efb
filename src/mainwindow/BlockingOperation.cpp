/*
 * Blocks the content area during a long operation and restores it afterwards, including the
 * keyboard focus. m_inProgress is a flag and not a counter, so the first finish unblocks however
 * many starts came before.
 */
#include "mainwindow/BlockingOperation.h"

#include "util/ApplicationDelegate.h"
#include "controls/SubviewsEnabled.h"

#include <QApplication>
#include <QProgressBar>
#include <QWidget>

BlockingOperation::BlockingOperation(QWidget* contentView, QProgressBar* progressBar, QObject* parent)
    : QObject(parent), m_contentView(contentView), m_progressBar(progressBar) {}

void BlockingOperation::start() {
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->stopAutolockTimer();
    // A repeated start must stop here, or it would overwrite the saved state of the first.
    const bool wasBlocking = m_inProgress.exchange(true);
    emit stateChanged(true);
    if (wasBlocking)
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && m_contentView->isAncestorOf(focus)) {
        m_responderBefore = focus;
        // Cleared before disabling, since Qt would otherwise move the focus on to another widget.
        focus->clearFocus();
    }
    setSubviewsEnabled(m_contentView, false);
    m_progressBar->setRange(0, 0); // turning
    m_progressBar->show();
}

void BlockingOperation::finish() {
    if (m_inProgress.load()) {
        // Enabling comes first because a disabled widget cannot take focus.
        setSubviewsEnabled(m_contentView, true);
        m_progressBar->hide();
        m_progressBar->setRange(0, 1);
        if (m_responderBefore && m_contentView->isAncestorOf(m_responderBefore))
            m_responderBefore->setFocus();
        m_responderBefore.clear();
        // Reset before the signal, so that listeners asking inProgress() get false.
        m_inProgress.store(false);
        emit stateChanged(false);
    }
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->startAutolockTimer();
}
