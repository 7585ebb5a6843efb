#pragma once

#include "Error.h"

#include <QByteArray>

#include <functional>

class KFSyncKeyScanResult;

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

    // Stores the key of `result` unless a different key is stored already (code 2); storing the
    // key that is there succeeds and changes nothing. The completion runs before this returns.
    enum SetSyncKeyErrorCode { InvalidSyncKey = 1, DifferentSyncKeyStored = 2, CloudLoginFailed = 3 };
    static QString errorDomain(); // "MVSessionSyncKeyHelperErrorDomain"
    void setSyncKeyUsingScanResult(const KFSyncKeyScanResult& result,
                                   const std::function<void(bool success, const Error& error)>& completion);

private:
    MVSessionManager* manager() const;
    MVSessionManager* m_manager;
};
