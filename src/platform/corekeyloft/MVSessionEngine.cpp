/*
 * Provides two session engines: the local one reports success at once, while the sync one turns
 * start, end and detach into recording calls on the session manager and hands their outcome to
 * `done` before returning.
 */
#include "platform/corekeyloft/MVSessionEngine.h"

#include "platform/corekeyloft/MVSessionManager.h"

void LocalSessionEngine::endSession(bool, Done done) {
    done(true, {});
}

void LocalSessionEngine::detach(bool, Done done) {
    done(true, {});
}

MVSyncSessionEngine::MVSyncSessionEngine(std::shared_ptr<MVSessionManager> manager) : m_manager(std::move(manager)) {}

void MVSyncSessionEngine::startSession() {
    m_manager->startRecording();
}

void MVSyncSessionEngine::endSession(bool, Done done) {
    Error error;
    const bool ok = m_manager->recordSession(&error);
    done(ok, error);
}

void MVSyncSessionEngine::detach(bool queueChanges, Done done) {
    Error error;
    const bool ok = !queueChanges || m_manager->recordSession(&error);
    // Recording stops even when queueing failed; `done` still gets that failure.
    m_manager->stopRecording();
    done(ok, error);
}
