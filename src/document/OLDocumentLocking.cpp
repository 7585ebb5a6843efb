#include "OLDocument.h"

#include "CoreKeyloftConstants.h"
#include "OLAttachmentPrivateCopy.h"
#include "EditWindowController.h"
#include "KeyloftPaths.h"
#include "Logging.h"
#include "MVSession.h"
#include "MVSessionManager.h"
#include "MVSyncController.h"
#include "NamedPasteboard.h"
#include "NotificationCenter.h"
#include "OLDocumentController.h"
#include "OLLockingNotifications.h"
#include "OLLoginViewController.h"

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
    SealbaseManager* manager = nullptr;
    MVSession* session = nullptr;
    bool heldSemaphore = false;
    OLDocument::LockCompletion completion;
    std::atomic<bool> done{false};

    void closeAndFinish(const char* why) {
        if (done.exchange(true))
            return;
        if (why)
            qCWarning(lcDocument) << why;
        MVSessionManager::closeForSharedSession();
        manager->reallyCloseDatabase();
        manager->setCachedPassword(QString());
        const std::shared_ptr<NamedPasteboard> pasteboard =
            NamedPasteboard::withName(KeyloftPaths::applicationIdentifier());
        pasteboard->clearContents();
        pasteboard->releaseGlobally();
        NotificationCenter::defaultCenter().post(OLPrivatePasteboardDidClearNotification);
        if (heldSemaphore)
            session->endSessionSemaphore().release();
        if (completion)
            completion();
    }
};
} // namespace

MVSession* OLDocument::lockSession() const {
    return m_lockSession ? m_lockSession : &MVSession::sharedSession();
}

void OLDocument::lockInterface() {
    lockInterfaceWithCompletion(nullptr);
}

void OLDocument::lockInterfaceWithCompletion(LockCompletion completion) {
    stopEndSessionPolling();
    // The sync services stop first, so that no sync starts on a database about to close.
    if (m_syncController) {
        if (m_syncController->serverEnabled())
            m_syncController->stopSyncService();
        m_syncController->stopObservingNotifications();
    }
    QMetaObject::invokeMethod(
        this, [this] { closeOpenWindows(); }, Qt::QueuedConnection);

    // An entry being edited is saved before the window lets go of it.
    if (m_editWindowController && m_editWindowController->isEditing()) {
        QPointer<OLDocument> self(this);
        // Once only, whatever the editor reports.
        auto pending = std::make_shared<std::optional<LockCompletion>>(std::move(completion));
        m_editWindowController->endEditingWithCompletion([self, pending] {
            if (!self || !pending->has_value())
                return;
            LockCompletion next = std::move(**pending);
            pending->reset();
            self->lockWindowAndCloseDatabase(std::move(next));
        });
        return;
    }
    lockWindowAndCloseDatabase(std::move(completion));
}

void OLDocument::lockWindowAndCloseDatabase(LockCompletion completion) {
    // The main window's unlock screen replaces the data, which the document lets go of.
    if (m_editWindowController) {
        if (m_editWindowController->setupNewDatabase())
            m_editWindowController->setSetupNewDatabase(false);
        m_editWindowController->lockWindow();
        // The password is what the window asks for next.
        if (m_loginViewController)
            if (QLineEdit* field = m_loginViewController->activeMasterPasswordField())
                field->setFocus();
    }
    drainData();
    detachSessionAndCloseDatabase(std::move(completion));
}

void OLDocument::drainData() {
    OLAttachmentPrivateCopy::removeAll();
    m_categories.clear();
    m_types.clear();
    m_modes.clear();
    m_hasSetupWindow = false;
}

void OLDocument::detachSessionAndCloseDatabase(LockCompletion completion) {
    auto closer = std::make_shared<LockCloser>();
    closer->manager = m_sealbaseManager;
    closer->session = lockSession();
    closer->completion = std::move(completion);
    const qint64 waitMs = m_endSessionWaitMs;
    const qint64 guardMs = m_lockGuardMs;
    QPointer<OLDocument> self(this);

    // Off the main thread: the wait for a running sync may take its full time.
    QThreadPool::globalInstance()->start(
        [closer, waitMs, guardMs, self] {
            MVSession* session = closer->session;
            closer->heldSemaphore = session->endSessionSemaphore().tryAcquire(waitMs);
            if (!closer->heldSemaphore) {
                session->setLastError(Error(
                    MVSessionClientErrorDomain, 0, QCoreApplication::translate("OLDocument", "Sync canceled from lock"),
                    QCoreApplication::translate("OLDocument",
                                                "Keyloft locked while the previous sync was in progress")));
                session->invalidateAndCancelPendingTasks();
            }
            if (self) {
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, closer, guardMs] {
                        if (self)
                            self->armLockGuard(
                                [closer] {
                                    closer->closeAndFinish(
                                        "The session did not detach in time; closing the database anyway");
                                },
                                guardMs);
                    },
                    Qt::QueuedConnection);
            }
            session->deleteAndQueueSessionAndDetach(true, [closer](bool, const Error& error) {
                if (error)
                    qCWarning(lcDocument).noquote()
                        << "Detaching the session before the lock failed:" << error.toString();
                closer->closeAndFinish(nullptr);
            });
        },
        QThread::HighPriority);
}

void OLDocument::armLockGuard(const std::function<void()>& closeNow, qint64 ms) {
    QTimer::singleShot(ms, this, closeNow);
}

void OLDocument::lockAndClose() {
    NotificationCenter::defaultCenter().removeObserversFor(this);
    QPointer<OLDocument> self(this);
    LockCompletion closeDocument = [self] {
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (!self)
                    return;
                emit self->closedAfterLock();
                if (OLDocumentController* controller = OLDocumentController::sharedDocumentController())
                    controller->removeDocument(self.data());
            },
            Qt::QueuedConnection);
    };
    if (m_lockSequence)
        m_lockSequence(std::move(closeDocument));
    else
        lockInterfaceWithCompletion(std::move(closeDocument));
}
