#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>

class KFSyncKeyScanResult;
class MVSessionSyncKeyCryptInfo;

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
    // The stored key; empty when there is none.
    QByteArray syncKey() const;
    // The encryption input that shows or saves the stored key: the master password of the open
    // database, the key and the authorization id (`encrypt` it off the main thread).
    MVSessionSyncKeyCryptInfo cryptInfoForSyncKey() const;
    // Removes the key with the remotes and the output queue.
    bool deleteSyncKey(Error* error = nullptr);

    // Stores the key of `result` unless a different key is stored already (code 2); storing the
    // key that is there succeeds and changes nothing. The completion runs before this returns.
    enum SetSyncKeyErrorCode { InvalidSyncKey = 1, DifferentSyncKeyStored = 2, CloudLoginFailed = 3 };
    static QString errorDomain(); // "MVSessionSyncKeyHelperErrorDomain"
    void setSyncKeyUsingScanResult(const KFSyncKeyScanResult& result,
                                   const std::function<void(bool success, const Error& error)>& completion);

    // The key as rescue words (MVSessionSyncKeyRescueWords): the vocabulary, 4 lines of 5 words for
    // a 32-byte key, the key of such a list (empty when it is none), and the check of one line.
    static const QStringList& rescueWordList();
    static QList<QStringList> wordListFromData(const QByteArray& key);
    static QByteArray dataFromWordList(const QList<QStringList>& lines);
    static bool isValidWordGroup(const QStringList& words, int base);

private:
    MVSessionManager* manager() const;
    MVSessionManager* m_manager;
};
