#pragma once

#include "platform/foundation/Error.h"

#include <functional>
#include <memory>

// What the session hands to the sync engine: the end of a session (its changes become due
// for sync) and the detach before a lock or a rekey. Each call answers exactly once through
// `done`, on any thread. The local engine has no sync key and answers at once.
class MVSessionEngine {
public:
    using Done = std::function<void(bool ok, const Error& error)>;

    virtual ~MVSessionEngine() = default;
    // A session began: its changes are recorded from here.
    virtual void startSession() {}
    virtual void endSession(bool restartOperation, Done done) = 0;
    // Queues the open session's changes when `queueChanges` is set, then lets go of the
    // database.
    virtual void detach(bool queueChanges, Done done) = 0;
    virtual void invalidateAndCancelPendingTasks() {}
};

class MVSessionManager;

// The engine of a database with sync: the session's changes are recorded and, when the
// session ends (or is detached with its changes queued), become one changeset in the
// output queue of the metadata database.
class MVSyncSessionEngine final : public MVSessionEngine {
public:
    explicit MVSyncSessionEngine(std::shared_ptr<MVSessionManager> manager);
    void startSession() override;
    void endSession(bool restartOperation, Done done) override;
    void detach(bool queueChanges, Done done) override;

private:
    std::shared_ptr<MVSessionManager> m_manager;
};

class LocalSessionEngine final : public MVSessionEngine {
public:
    void endSession(bool restartOperation, Done done) override;
    void detach(bool queueChanges, Done done) override;
};
