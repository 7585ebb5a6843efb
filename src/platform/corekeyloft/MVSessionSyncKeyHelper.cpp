/*
 * Gives callers one place for sync key tasks: creating, storing, reading and deleting the key,
 * accepting a scanned one, and preparing it for export. Key storage goes through the session
 * manager, which is looked up anew on each call, and a missing manager is handled in each method.
 * The rescue word functions need no manager and forward to MVSessionSyncKeyRescueWords.
 */
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/KFSyncKeyScanResult.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/corekeyloft/MVSessionSyncKeyCryptInfo.h"
#include "platform/corekeyloft/MVSessionSyncKeyRescueWords.h"
#include "platform/sealbase/SealbaseManager.h"

QByteArray MVSessionSyncKeyHelper::generateSyncKey() {
    return MVSessionManager::generateSyncKey();
}

// An explicitly set m_manager wins over the one of the shared session. The pointer is borrowed and
// may be null, so callers test it and do not keep it.
MVSessionManager* MVSessionSyncKeyHelper::manager() const {
    return m_manager ? m_manager : MVSession::sharedSession().sessionClient().sessionManager().get();
}

// Checks neither the length nor an existing key here; setSyncKeyUsingScanResult does both before
// storing.
bool MVSessionSyncKeyHelper::setSyncKey(const QByteArray& key, Error* error) {
    MVSessionManager* m = manager();
    if (!m)
        return Error::set(error, MVSessionClient::noSyncKeyError());
    return m->setSyncKey(key, error);
}

bool MVSessionSyncKeyHelper::syncKeyExists() const {
    MVSessionManager* m = manager();
    return m && m->syncKeyExists();
}

// Without a manager there is nothing to delete, so this counts as success.
bool MVSessionSyncKeyHelper::deleteSyncKey(Error* error) {
    MVSessionManager* m = manager();
    return !m || m->deleteSyncKeyChangesetRemotesAndChangesetDb(error);
}

QString MVSessionSyncKeyHelper::errorDomain() {
    return QStringLiteral("MVSessionSyncKeyHelperErrorDomain");
}

// Stores a scanned key but does not replace a different one. The completion, if given, runs once
// and before this method returns.
void MVSessionSyncKeyHelper::setSyncKeyUsingScanResult(
    const KFSyncKeyScanResult& result, const std::function<void(bool success, const Error& error)>& completion) {
    const QByteArray key = result.syncKeyData();
    MVSessionManager* m = manager();
    Error error;
    bool ok = false;
    if (key.size() != 32) {
        error = Error(errorDomain(), InvalidSyncKey, QObject::tr("Invalid Sync Key"),
                      QObject::tr("The Sync Key must be 32 bytes long."));
    } else if (!m) {
        error = MVSessionClient::noSyncKeyError();
    } else {
        const QByteArray existing = m->getSyncKey();
        // A stored value of another length than 32 bytes does not count as a key and may be
        // replaced.
        if (existing.size() == 32 && existing != key) {
            error = Error(errorDomain(), DifferentSyncKeyStored, QObject::tr("A different Sync Key already exists"),
                          QObject::tr("This device already has a different Sync Key. Overwrite it to use the new "
                                      "Sync Key; the sync settings of the old key are deleted with it."));
        } else {
            // Scanning the key that is already stored succeeds without writing it again.
            ok = existing == key || m->setSyncKey(key, &error);
        }
    }
    if (completion)
        completion(ok, error);
}

QByteArray MVSessionSyncKeyHelper::syncKey() const {
    MVSessionManager* m = manager();
    return m ? m->getSyncKey() : QByteArray();
}

// Only fills in the inputs; the caller runs encrypt, which does the slow derivation. With no
// manager the password and key stay empty, and encrypt then fails with EncryptionFailed.
MVSessionSyncKeyCryptInfo MVSessionSyncKeyHelper::cryptInfoForSyncKey() const {
    MVSessionSyncKeyCryptInfo info;
    info.setVersion(MVSessionSyncKeyCryptInfo::kMVSessionSyncCryptInfoVersionNumber);
    MVSessionManager* m = manager();
    if (m && m->sealbaseManager())
        info.setKey(m->sealbaseManager()->cachedPassword());
    info.setDecryptedSyncKeyData(m ? m->getSyncKey() : QByteArray());
    info.setDecryptedAuthorizationIdData(MVSession::sharedSession().sessionClient().getAuthorizationId());
    return info;
}

// This and the three functions below pass their arguments on unchanged, so the rules for word
// groups and for bad input belong to MVSessionSyncKeyRescueWords.
const QStringList& MVSessionSyncKeyHelper::rescueWordList() {
    return MVSessionSyncKeyRescueWords::rescueWordList();
}

QList<QStringList> MVSessionSyncKeyHelper::wordListFromData(const QByteArray& key) {
    return MVSessionSyncKeyRescueWords::wordListFromData(key);
}

QByteArray MVSessionSyncKeyHelper::dataFromWordList(const QList<QStringList>& lines) {
    return MVSessionSyncKeyRescueWords::dataFromWordList(lines);
}

bool MVSessionSyncKeyHelper::isValidWordGroup(const QStringList& words, int base) {
    return MVSessionSyncKeyRescueWords::isValidWordGroup(words, base);
}
