/*
 * Takes a sync session through start, end and detach, handing the work to the current engine and
 * reporting through signals, completions and lastError(). An end counts itself in, calls the
 * engine and may go on into a cloud run on a worker; finishEnding() then counts it out and, after
 * the last overlapping end, gives back the semaphore. A detach runs on a worker that waits for the
 * engine's answer up to a time limit. m_mutex guards the engine pointer, the counts and the last
 * error, and is let go before an engine, signal or completion is called, since these may call back
 * into the session.
 */
#include "platform/corekeyloft/MVSession.h"

#include "platform/foundation/Clock.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVSessionEngine.h"
#include "platform/corekeyloft/MVSessionManager.h"

#include <QCoreApplication>

#include <condition_variable>

MVSession::MVSession(Clock* clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_semaphore(clock), m_engine(std::make_shared<LocalSessionEngine>()) {
    // Two threads let a detach go ahead while one cloud run is busy; a third task waits in the
    // pool's queue.
    m_workers.setMaxThreadCount(2);
}

MVSession::~MVSession() {
    // Queued and running tasks use this object, so they must be through before its members go.
    m_workers.waitForDone();
#ifdef KEYLOFT_HAVE_DATAMODEL
    if (DMSession::current() == this)
        DMSession::setCurrent(nullptr);
#endif
}

MVSession& MVSession::sharedSession() {
    static MVSession* session = [] {
        auto* s = new MVSession();
        // Must not be null here: install() would then call sharedSession() again while the static
        // is still being initialized.
        install(s);
        return s;
    }();
    return *session;
}

void MVSession::install(MVSession* session) {
#ifdef KEYLOFT_HAVE_DATAMODEL
    DMSession::setCurrent(session ? session : &sharedSession());
#else
    Q_UNUSED(session)
#endif
}

Clock& MVSession::clock() const {
    return m_clock ? *m_clock : Clock::shared();
}

void MVSession::setEngine(std::shared_ptr<MVSessionEngine> engine) {
    std::lock_guard lock(m_mutex);
    // Null brings back the local engine, so m_engine is never null. An end or detach under way
    // goes on with the engine it took.
    m_engine = engine ? std::move(engine) : std::make_shared<LocalSessionEngine>();
}

std::shared_ptr<MVSessionEngine> MVSession::engine() const {
    std::lock_guard lock(m_mutex);
    return m_engine;
}

void MVSession::startSession() {
    {
        std::lock_guard lock(m_mutex);
        // Ending leaves m_attached set and only a detach clears it, so a start after a plain end
        // does nothing.
        if (m_attached)
            return;
        m_attached = true;
        m_userCanceled = false;
    }
    engine()->startSession();
    emit sessionStarted();
}

void MVSession::endSession() {
    endSessionAndRestart(false, {});
}

void MVSession::endSessionAndRestart(bool restart, Completion completion) {
    std::shared_ptr<MVSessionEngine> current;
    {
        std::lock_guard lock(m_mutex);
        if (!m_attached) {
            current = nullptr;
        } else {
            // Overlapping ends share one hold on the semaphore: with two ends the count goes 0, 1,
            // 2 and back to 0, and only the step from 0 tries to take it. If a waiting caller has
            // it already, m_holdsSemaphore stays false and finishEnding() gives nothing back.
            if (m_endingCount++ == 0)
                m_holdsSemaphore = m_semaphore.tryAcquire(0);
            current = m_engine;
        }
    }
    if (!current) {
        // Nothing recorded to end; a cloud operation asked for still runs.
        if (restart && m_client.cloudSyncAvailable()) {
            // No end was counted in on this path, so the run skips finishEnding() and sessionEnded
            // is not emitted.
            m_workers.start([this, completion] {
                const MVSessionClient::CloudRunResult result = runCloud(true);
                if (completion)
                    completion(result.success);
            });
            return;
        }
        if (completion)
            completion(true);
        return;
    }
    // An engine may answer and then throw, or answer twice. Counting one end out twice would upset
    // m_endingCount, so only the first answer is taken.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto done = [this, completion, answered, restart](bool ok, const Error& error) {
        if (answered->exchange(true))
            return;
        if (ok && startCloudRun(restart, completion))
            return; // the run ends the ending
        finishEnding(ok, error);
        if (completion)
            completion(ok);
    };
    try {
        // Called without m_mutex held: the engine may answer from inside this call, and
        // finishEnding() locks the same mutex.
        current->endSession(restart, done);
    } catch (...) {
        done(false, Error(MVSessionErrorDomain, 0, QStringLiteral("The sync engine failed to end the session")));
    }
}

bool MVSession::startCloudRun(bool restart, const Completion& completion) {
    // A restart needs only the cloud to be available; a plain end also needs shouldPush(). On
    // false the caller still has to finish the end itself.
    if (!m_client.cloudSyncAvailable() || (!restart && !m_client.shouldPush()))
        return false;
    // Ends that arrive while a background push waits to start ride along with it.
    if (!restart && m_cloudQueued.exchange(true)) {
        finishEnding(true, {});
        if (completion)
            completion(true);
        return true;
    }
    m_workers.start([this, restart, completion] {
        // Cleared before the push begins, not after: an end that arrives during the push then
        // queues another one, instead of relying on a run that may already have read the data.
        if (!restart)
            m_cloudQueued = false;
        const MVSessionClient::CloudRunResult result = runCloud(restart);
        finishEnding(true, {}); // the session itself ended; the run's outcome is lastError()
        if (completion)
            completion(result.success);
    });
    return true;
}

MVSessionClient::CloudRunResult MVSession::runCloud(bool restart) {
    // The automatic push is operation 1. A restart takes the configured operation, and a value
    // outside 1 to 4 falls back to 1, so 0 and 5 both run as 1.
    const int operation = restart ? KeyloftSyncState::sharedState().syncConfiguration().operation() : 1;
    const MVSessionClient::CloudRunResult result =
        m_client.runCloudOperation(operation < 1 || operation > 4 ? 1 : operation);
    m_userCanceled = result.canceled;
    setLastError(result.error, result.halting);
    return result;
}

void MVSession::finishEnding(bool ok, const Error& error) {
    bool last = false;
    bool release = false;
    {
        std::lock_guard lock(m_mutex);
        if (ok)
            ++m_endedCount;
        else
            m_lastError = error;
        last = --m_endingCount == 0;
        if (last) {
            release = m_holdsSemaphore;
            m_holdsSemaphore = false;
        }
    }
    if (!ok)
        qCWarning(lcCore).noquote() << "Ending the session failed:" << error.toString();
    // Released before the signal, so a directly connected slot of sessionEnded can take the count
    // at once.
    if (release)
        m_semaphore.release();
    if (last)
        emit sessionEnded();
}

void MVSession::deleteAndQueueSessionAndDetach(bool queueChanges, DetachCompletion completion) {
    const std::shared_ptr<MVSessionEngine> current = engine();
    const qint64 timeout = m_detachTimeoutMs;
    m_workers.start([this, current, queueChanges, completion, timeout] {
        // Shared by the worker and the engine's answer, which can arrive after the worker gave up;
        // on the worker's stack it would be gone by then.
        struct Reply {
            std::mutex mutex;
            std::condition_variable cv;
            bool answered = false;
            bool ok = false;
            Error error;
        };
        auto reply = std::make_shared<Reply>();
        auto answer = [reply](bool ok, const Error& error) {
            {
                std::lock_guard lock(reply->mutex);
                if (reply->answered)
                    return;
                reply->answered = true;
                reply->ok = ok;
                reply->error = error;
            }
            reply->cv.notify_all();
        };
        try {
            current->detach(queueChanges, answer);
        } catch (...) {
            // Has no effect when the engine answered before it threw.
            answer(false, Error(MVSessionErrorDomain, MVSessionErrorDetachFailed,
                                QStringLiteral("The sync engine failed to detach")));
        }
        bool ok = false;
        Error error;
        {
            std::unique_lock lock(reply->mutex);
            // With the default limit of 15000 ms and the clock at 40000, the wait lasts until
            // 55000. After that ok still has its initial false, so a timeout is reported as a
            // failure.
            const qint64 deadline = clock().monotonicMs() + timeout;
            if (!clock().waitUntil(lock, reply->cv, deadline, [&] { return reply->answered; })) {
                reply->answered = true; // a late answer is ignored
                reply->error = Error(MVSessionErrorDomain, MVSessionErrorDetachTimedOut,
                                     QStringLiteral("The session did not detach in time"));
            }
            ok = reply->ok;
            error = reply->error;
        }
        {
            std::lock_guard lock(m_mutex);
            // Cleared after a failure too, and before the signal and the completion, so either of
            // them can start a new session.
            m_attached = false;
        }
        if (!ok)
            qCWarning(lcCore).noquote() << "Detaching the session failed:" << error.toString();
        emit sessionDetached(ok);
        if (completion)
            completion(ok, error);
    });
}

bool MVSession::isEndingSession() const {
    std::lock_guard lock(m_mutex);
    return m_endingCount > 0;
}

bool MVSession::isSessionRunning() const {
    std::lock_guard lock(m_mutex);
    return m_attached;
}

int MVSession::endedSessionCount() const {
    std::lock_guard lock(m_mutex);
    return m_endedCount;
}

Error MVSession::lastError() const {
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

void MVSession::setLastError(const Error& error, bool halting) {
    std::lock_guard lock(m_mutex);
    m_lastError = error;
    // An Error that holds no error clears the flag, whatever was passed as halting.
    m_lastErrorHalting = halting && error.isError();
}

bool MVSession::isLastErrorHaltingError() const {
    std::lock_guard lock(m_mutex);
    return m_lastErrorHalting;
}

void MVSession::invalidateAndCancelPendingTasks() {
    m_client.cancelCloudOperation(); // a cloud run stops at its next step (an apply rolls back)
    engine()->invalidateAndCancelPendingTasks();
}

bool MVSession::deleteSyncKeyChangesetRemotesAndChangesetDbWithError(Error* error) {
    // The copy keeps the manager alive during the removal even if another one is set meanwhile.
    // Without a manager the result is true and error is left untouched.
    const std::shared_ptr<MVSessionManager> manager = m_client.sessionManager();
    return !manager || manager->deleteSyncKeyChangesetRemotesAndChangesetDb(error);
}
