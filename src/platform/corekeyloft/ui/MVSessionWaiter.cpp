/*
 * Runs a block at once when the session is not ending, or else keeps it in a waiter behind a sheet
 * until sessionEnded arrives. There is one current waiter at most, and a new one drops the older
 * one's block. All endings go through finish(), which runs the block at most once.
 */
#include "platform/corekeyloft/ui/MVSessionWaiter.h"

#include "platform/corekeyloft/MVSession.h"

#include <QProgressDialog>

namespace {
QPointer<MVSessionWaiter> g_current;
}

void MVSessionWaiter::waitWithWindow(QWidget* window, const QString& actionName, std::function<void()> block,
                                     MVSession* session) {
    MVSession& s = session ? *session : MVSession::sharedSession();
    if (!s.isEndingSession()) {
        if (block)
            block();
        return;
    }
    if (g_current)
        g_current->finish(false);
    g_current = new MVSessionWaiter(window, actionName, std::move(block), &s);
}

MVSessionWaiter::MVSessionWaiter(QWidget* window, const QString& actionName, std::function<void()> block,
                                 MVSession* session)
    : m_block(std::move(block)) {
    m_sheet = new QProgressDialog(tr("Waiting for sync to finish before \u201c%1\u201d\u2026").arg(actionName),
                                  QString(), 0, 0, window);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setCancelButton(nullptr);
    m_sheet->setMinimumDuration(0);
    if (window)
        m_sheet->setWindowModality(Qt::WindowModal);
    // Owned by the sheet, the waiter is deleted along with it and needs no delete of its own.
    setParent(m_sheet);
    // Queued, so finish() runs in this waiter's thread whichever thread emits the signal.
    connect(
        session, &MVSession::sessionEnded, this, [this] { finish(true); }, Qt::QueuedConnection);
    m_sheet->open();
    // The ending may have finished between the first look and the connection.
    if (!session->isEndingSession())
        QMetaObject::invokeMethod(
            this, [this] { finish(true); }, Qt::QueuedConnection);
}

void MVSessionWaiter::finish(bool runBlock) {
    // Emptying the member first leaves a second call nothing to run, and the local keeps the block
    // independent of the waiter's lifetime.
    std::function<void()> block = std::exchange(m_block, {});
    disconnect();
    if (g_current == this)
        g_current = nullptr;
    if (m_sheet)
        m_sheet->close(); // deletes the sheet and this waiter with it
    if (runBlock && block)
        block();
}

void MVSessionWaiter::closeWaitingSheetAndClearFinishEndingSessionBlock() {
    if (g_current)
        g_current->finish(false);
}

QProgressDialog* MVSessionWaiter::waitingSheet() {
    return g_current ? g_current->m_sheet.data() : nullptr;
}
