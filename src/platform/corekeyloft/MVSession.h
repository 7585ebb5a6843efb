#pragma once

#include "platform/datamodel/DMSession.h"
#include "platform/foundation/Error.h"
#include "platform/corekeyloft/MVSessionClient.h"
#include "platform/corekeyloft/SessionSemaphore.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class Clock;
class MVSessionApplyDelegate;
class MVSessionEngine;

// The sync session: every change to the data goes through it. Started after an unlock,
// ended after saves (so the sync engine picks the changes up) and detached before a lock or
// a rekey. Every member may be called from any thread.
//
// While a session is ending the session holds the one count of endSessionSemaphore(); a
// caller that must wait for the end takes the count (with a timeout) and gives it back.
class MVSession : public QObject, public DMSession {
    Q_OBJECT
public:
    using Completion = std::function<void(bool success)>;
    using DetachCompletion = std::function<void(bool success, const Error& error)>;

    explicit MVSession(Clock* clock = nullptr, QObject* parent = nullptr);
    ~MVSession() override;

    // The application's session; its first use registers it as the records' session hook.
    static MVSession& sharedSession();
    // Registers `session` (the shared one when null) as the records' session hook.
    static void install(MVSession* session = nullptr);

    void setEngine(std::shared_ptr<MVSessionEngine> engine);

    void startSession() override;
    void endSession() override;
    // Ends the session; `completion` (optional) runs once it has ended, on any thread.
    void endSessionAndRestart(bool restart, Completion completion);
    // Queues the open session's changes (when `queueChanges`) and detaches from the
    // database. `completion` always runs exactly once, on a worker thread: when the engine
    // fails, and also when it does not answer within detachTimeoutMs().
    void deleteAndQueueSessionAndDetach(bool queueChanges, DetachCompletion completion);
    qint64 detachTimeoutMs() const { return m_detachTimeoutMs; }
    void setDetachTimeoutMs(qint64 ms) { m_detachTimeoutMs = ms; }

    bool isEndingSession() const;
    // Started and not detached.
    bool isSessionRunning() const;
    int endedSessionCount() const;
    SessionSemaphore& endSessionSemaphore() { return m_semaphore; }

    bool shouldBlockDatabaseOperations() const { return m_blockDatabaseOperations; }
    void setShouldBlockDatabaseOperations(bool block) { m_blockDatabaseOperations = block; }
    bool performingDiff() const { return false; }

    void setApplyDelegate(MVSessionApplyDelegate* delegate) { m_applyDelegate = delegate; }
    MVSessionApplyDelegate* applyDelegate() const { return m_applyDelegate; }

    Error lastError() const;
    void setLastError(const Error& error, bool halting = false);
    bool isLastErrorHaltingError() const;
    bool userCanceled() const { return m_userCanceled; }
    void invalidateAndCancelPendingTasks();

    // Removes the sync key's changesets, remotes and changeset database. With no sync key
    // set up there is nothing to remove.
    bool deleteSyncKeyChangesetRemotesAndChangesetDbWithError(Error* error);

    MVSessionClient& sessionClient() { return m_client; }

signals:
    void sessionStarted();
    // An ending finished and no other ending is running.
    void sessionEnded();
    void sessionDetached(bool success);

private:
    void finishEnding(bool ok, const Error& error);
    // After an end: runs the cloud operation (`restart`) or the automatic push on a worker
    // when Keyloft Cloud asks for it; true when the run took over the end's completion.
    bool startCloudRun(bool restart, const Completion& completion);
    MVSessionClient::CloudRunResult runCloud(bool restart);
    std::shared_ptr<MVSessionEngine> engine() const;
    Clock& clock() const;

    Clock* m_clock;
    SessionSemaphore m_semaphore;
    MVSessionClient m_client;
    mutable std::mutex m_mutex;
    std::shared_ptr<MVSessionEngine> m_engine;
    bool m_attached = false;
    int m_endingCount = 0;
    bool m_holdsSemaphore = false;
    int m_endedCount = 0;
    Error m_lastError;
    bool m_lastErrorHalting = false;
    std::atomic<bool> m_blockDatabaseOperations{false};
    std::atomic<bool> m_userCanceled{false};
    std::atomic<bool> m_cloudQueued{false};
    std::atomic<MVSessionApplyDelegate*> m_applyDelegate{nullptr};
    std::atomic<qint64> m_detachTimeoutMs{15000};
    QThreadPool m_workers; // last: destroyed first, so running detaches finish before the rest goes
};
