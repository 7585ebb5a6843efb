/*
 * Locks the document in steps: sync and polling stop, an open edit ends, the window locks and the
 * data is dropped, then a pool thread ends the session and the database is closed. The steps hand
 * the completion on by moving it, so it has one holder at a time until it reaches the shared
 * LockCloser. Both the session's detach and a guard timer can trigger that closer, and the first
 * to arrive does the work. Closing the document is the same sequence with a completion that
 * removes the document afterwards.
 */
#include "document/OLDocumentLockSequence.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "mainwindow/EditWindowController.h"
#include "util/KeyloftPaths.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "sync/MVSyncController.h"
#include "platform/desktop/NamedPasteboard.h"
#include "platform/foundation/NotificationCenter.h"
#include "document/OLDocument.h"
#include "document/OLDocumentController.h"
#include "util/OLLockingNotifications.h"
#include "document/OLLoginViewController.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

namespace {
// The end of a lock, run once: by the session's detach completion, or by the guard when the
// detach never answers.
struct LockCloser {
    // The manager and the session are borrowed, not owned, so both must outlive the closer, which
    // the guard and the detach callback share.
    SealbaseManager* manager = nullptr;
    MVSession* session = nullptr;
    // Written on the pool thread before the guard is queued and the detach is asked for, so both
    // paths read the settled value.
    bool heldSemaphore = false;
    OLDocumentLockSequence::LockCompletion completion;
    std::atomic<bool> done{false};

    void closeAndFinish(const char* why) {
        // The detach completion and the guard can come from different threads. The atomic exchange
        // lets exactly one of them pass; the later one returns without touching the database.
        if (done.exchange(true))
            return;
        if (why)
            qCWarning(lcDocument) << why;
        // The shared session's manager is closed before the database, and the cached password is
        // wiped only after the database close has returned.
        MVSessionManager::closeForSharedSession();
        manager->reallyCloseDatabase();
        manager->setCachedPassword(QString());
        const std::shared_ptr<NamedPasteboard> pasteboard =
            NamedPasteboard::withName(KeyloftPaths::applicationIdentifier());
        pasteboard->clearContents();
        pasteboard->releaseGlobally();
        NotificationCenter::defaultCenter().post(OLPrivatePasteboardDidClearNotification);
        // Given back only when the wait obtained it; after a timeout there is nothing of ours to
        // release.
        if (heldSemaphore)
            session->endSessionSemaphore().release();
        // Comes last, so the caller finds the database closed and the pasteboard cleared. An empty
        // completion is allowed.
        if (completion)
            completion();
    }
};
} // namespace

MVSession* OLDocumentLockSequence::lockSession() const {
    return m_lockSession ? m_lockSession : &MVSession::sharedSession();
}

void OLDocumentLockSequence::lockInterfaceWithCompletion(LockCompletion completion) {
    m_document->stopEndSessionPolling();
    // The sync services stop first, so that no sync starts on a database about to close.
    if (MVSyncController* sync = m_document->syncController()) {
        if (sync->serverEnabled())
            sync->stopSyncService();
        sync->stopObservingNotifications();
    }
    // Queued, so the windows close once control is back in the event loop and not in the middle of
    // this call.
    QMetaObject::invokeMethod(
        m_document, [document = m_document] { document->closeOpenWindows(); }, Qt::QueuedConnection);

    // An entry being edited is saved before the window lets go of it.
    EditWindowController* main = m_document->editWindowController();
    if (main && main->isEditing()) {
        // The sequence belongs to the document, so a null pointer here also means that the
        // captured `this` is gone.
        QPointer<OLDocument> self(m_document);
        // Once only, whatever the editor reports.
        auto pending = std::make_shared<std::optional<LockCompletion>>(std::move(completion));
        main->endEditingWithCompletion([this, self, pending] {
            if (!self || !pending->has_value())
                return;
            // The completion is taken out and the optional emptied before going on, so a second
            // report from the editor finds no value and stops. An empty completion still counts as
            // a value, so a lock without one goes through as well.
            LockCompletion next = std::move(**pending);
            pending->reset();
            lockWindowAndCloseDatabase(std::move(next));
        });
        return;
    }
    lockWindowAndCloseDatabase(std::move(completion));
}

void OLDocumentLockSequence::lockWindowAndCloseDatabase(LockCompletion completion) {
    // The main window's unlock screen replaces the data, which the document lets go of.
    if (EditWindowController* main = m_document->editWindowController()) {
        // A pending set-up of a new database is called off before the window locks.
        if (main->setupNewDatabase())
            main->setSetupNewDatabase(false);
        main->lockWindow();
        // The password is what the window asks for next.
        if (OLLoginViewController* login = m_document->loginViewController())
            if (QLineEdit* field = login->activeMasterPasswordField())
                field->setFocus();
    }
    // The window has switched to its unlock screen by now, so the data is dropped after the window
    // has stopped showing it.
    m_document->drainData();
    detachSessionAndCloseDatabase(std::move(completion));
}

void OLDocumentLockSequence::detachSessionAndCloseDatabase(LockCompletion completion) {
    auto closer = std::make_shared<LockCloser>();
    closer->manager = m_document->sealbaseManager();
    closer->session = lockSession();
    closer->completion = std::move(completion);
    const qint64 waitMs = m_endSessionWaitMs;
    const qint64 guardMs = m_lockGuardMs;
    QPointer<OLDocument> self(m_document);
    OLDocumentLockSequence* sequence = this;

    // Off the main thread: the wait for a running sync may take its full time.
    QThreadPool::globalInstance()->start(
        [closer, waitMs, guardMs, self, sequence] {
            MVSession* session = closer->session;
            // Waits at most waitMs, 10000 by default, for the session's end. The result decides
            // whether pending work is cancelled and whether the semaphore is released at the end.
            closer->heldSemaphore = session->endSessionSemaphore().tryAcquire(waitMs);
            // After a timeout the reason is recorded on the session and its pending tasks are
            // cancelled, but the lock goes on.
            if (!closer->heldSemaphore) {
                session->setLastError(Error(
                    MVSessionClientErrorDomain, 0, QCoreApplication::translate("OLDocument", "Sync canceled from lock"),
                    QCoreApplication::translate("OLDocument",
                                                "Keyloft locked while the previous sync was in progress")));
                session->invalidateAndCancelPendingTasks();
            }
            if (self) {
                // The timer needs a thread with an event loop, which this pool thread lacks, so it
                // is armed on the document's thread. This is queued before the detach is asked
                // for, so a detach that hangs is covered too.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, sequence, closer, guardMs] {
                        if (self)
                            sequence->armLockGuard(
                                [closer] {
                                    closer->closeAndFinish(
                                        "The session did not detach in time; closing the database anyway");
                                },
                                guardMs);
                    },
                    Qt::QueuedConnection);
            }
            session->deleteAndQueueSessionAndDetach(true, [closer](bool, const Error& error) {
                // A failed detach is only logged; the database is closed just as after a
                // successful one.
                if (error)
                    qCWarning(lcDocument).noquote()
                        << "Detaching the session before the lock failed:" << error.toString();
                closer->closeAndFinish(nullptr);
            });
        },
        QThread::HighPriority);
}

void OLDocumentLockSequence::armLockGuard(const std::function<void()>& closeNow, qint64 ms) {
    // The document is the timer's context, so the guard does not fire once the document is
    // destroyed.
    QTimer::singleShot(ms, m_document, closeNow);
}

void OLDocumentLockSequence::lockAndClose() {
    // Observers go first, so notifications posted during the lock no longer reach a document that
    // is about to close.
    NotificationCenter::defaultCenter().removeObserversFor(m_document);
    QPointer<OLDocument> self(m_document);
    LockCompletion closeDocument = [self] {
        // The completion may arrive on a worker thread, so the closing is queued to the
        // application's thread, where the document is checked again before use.
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (!self)
                    return;
                // Emitted before the controller removes the document, while receivers can still
                // use it.
                emit self->closedAfterLock();
                if (OLDocumentController* controller = OLDocumentController::sharedDocumentController())
                    controller->removeDocument(self.data());
            },
            Qt::QueuedConnection);
    };
    if (m_applicationSequence)
        m_applicationSequence(std::move(closeDocument));
    else
        lockInterfaceWithCompletion(std::move(closeDocument));
}
