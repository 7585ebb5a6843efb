#pragma once

#include "Error.h"

#include <QByteArray>

class MVSessionManager;

// The sync key of the open database: made, stored, asked for and removed through the
// shared session's manager (or the one given), which keeps it in the sealed metadata
// database. Callable from any thread.
class MVSessionSyncKeyHelper {
public:
    explicit MVSessionSyncKeyHelper(MVSessionManager* manager = nullptr) : m_manager(manager) {}

    // 32 bytes from the system's cryptographic generator.
    static QByteArray generateSyncKey();
    // Stores `key` (exactly 32 bytes) in place of any earlier one.
    bool setSyncKey(const QByteArray& key, Error* error = nullptr);
    bool syncKeyExists() const;
    // Removes the key with the remotes and the output queue.
    bool deleteSyncKey(Error* error = nullptr);

private:
    MVSessionManager* manager() const;
    MVSessionManager* m_manager;
};
