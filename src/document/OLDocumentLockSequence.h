#pragma once

#include <QtGlobal>

#include <functional>

class MVSession;
class OLDocument;

// The document's part of the lock sequence: the sync services stop, the auxiliary windows
// close, the main window shows its unlock screen, and after the session has ended (at most
// endSessionWaitMs) and detached, the database is closed, the cached password wiped and the
// private pasteboard cleared. The completion then runs once, on a worker thread. The close
// also happens when the detach never answers (lockGuardMs after it was asked). Owned by the
// document.
class OLDocumentLockSequence {
public:
    using LockCompletion = std::function<void()>;

    explicit OLDocumentLockSequence(OLDocument* document) : m_document(document) {}

    void lockInterfaceWithCompletion(LockCompletion completion);
    // The main window was closed: lock, then close the document. The application's lock
    // sequence runs through `applicationSequence` when set, else only the document's part.
    void lockAndClose();

    void setApplicationSequence(std::function<void(LockCompletion)> sequence) {
        m_applicationSequence = std::move(sequence);
    }
    // The session the lock ends and detaches; the shared one unless set.
    MVSession* lockSession() const;
    void setLockSession(MVSession* session) { m_lockSession = session; }
    qint64 endSessionWaitMs() const { return m_endSessionWaitMs; }
    void setEndSessionWaitMs(qint64 ms) { m_endSessionWaitMs = ms; }
    qint64 lockGuardMs() const { return m_lockGuardMs; }
    void setLockGuardMs(qint64 ms) { m_lockGuardMs = ms; }

private:
    // The lock's step after any edit ended: the unlock screen, the data let go, the database closed.
    void lockWindowAndCloseDatabase(LockCompletion completion);
    void detachSessionAndCloseDatabase(LockCompletion completion);
    void armLockGuard(const std::function<void()>& closeNow, qint64 ms);

    OLDocument* m_document;
    MVSession* m_lockSession = nullptr;
    qint64 m_endSessionWaitMs = 10000;
    qint64 m_lockGuardMs = 20000;
    std::function<void(LockCompletion)> m_applicationSequence;
};
