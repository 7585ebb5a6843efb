/*
 * Moves the tokens between a server answer, memory and the keyring. load() fills memory from the
 * stored JSON, accept() replaces memory first and then writes the keyring through store(), and
 * drop() clears memory first and then the keyring. Each keyring call posts a job to the transport
 * and blocks on a shared waiter, so none of them may run on the network thread, which would then
 * wait for itself. The lock guards the tokens in memory and is not held during a keyring wait, so
 * readers are not held up.
 */
#include "platform/corekeyloft/KFCloudTokenKeeper.h"

#include "platform/bioauth/SecretStore.h"
#include "platform/corekeyloft/KFCloudHTTPService.h"
#include "platform/corekeyloft/KFCloudHTTPTransport.h"
#include "platform/foundation/Logging.h"
#include "platform/foundation/SecureBytes.h"

#include <QJsonDocument>

KFCloudTokenKeeper::KFCloudTokenKeeper(KFCloudHTTPTransport* transport, std::shared_ptr<SecretStore> store)
    : m_transport(transport), m_store(std::move(store)) {}

KFCloudTokenKeeper::~KFCloudTokenKeeper() {
    std::lock_guard lock(m_mutex);
    wipeBytes(m_tokens.access);
    wipeBytes(m_tokens.refresh);
}

// Hands out a copy made under the lock, so the caller can use one matching set of tokens while
// another thread replaces them.
KFCloudTokenKeeper::Tokens KFCloudTokenKeeper::tokens() const {
    std::lock_guard lock(m_mutex);
    return m_tokens;
}

// One token is enough: with an empty access token and a refresh token present this is still true.
bool KFCloudTokenKeeper::isAuthorized() const {
    std::lock_guard lock(m_mutex);
    return !m_tokens.isEmpty();
}

QString KFCloudTokenKeeper::userId() const {
    std::lock_guard lock(m_mutex);
    return m_tokens.userId;
}

QString KFCloudTokenKeeper::accountName() const {
    std::lock_guard lock(m_mutex);
    return m_tokens.name;
}

// Changes memory only. The new name and id reach the keyring with the next accept() whose answer
// doesn't bring its own.
void KFCloudTokenKeeper::setProfile(const QString& name, const QString& userId) {
    std::lock_guard lock(m_mutex);
    m_tokens.name = name;
    m_tokens.userId = userId;
}

bool KFCloudTokenKeeper::load() {
    // The waiter is shared with the callback because the keyring may answer after the 15 seconds,
    // when this call has already returned.
    auto waiter = std::make_shared<KFCloudWaiter<QByteArray>>();
    std::shared_ptr<SecretStore> store = m_store;
    m_transport->post([store, waiter] {
        store->readSecret(KFCloudHTTPService::KeyringAccount, [waiter](int status, SecureBytes secret) {
            QByteArray data;
            if (status == 0 && !secret.isEmpty())
                data = QByteArray(reinterpret_cast<const char*>(secret.data()), qsizetype(secret.size()));
            waiter->give(data);
        });
    });
    if (!waiter->wait(std::chrono::seconds(15)))
        return false;
    bool ok = false;
    const QJsonObject object = KFCloudHTTPTransport::parseObject(waiter->value, &ok);
    wipeBytes(waiter->value);
    // Only the refresh token is required; a stored item without an access token still loads, with
    // that one empty. Every failure up to here leaves the tokens in memory as they were.
    if (!ok || !KFCloudHTTPTransport::isNonEmptyString(object, "refresh"))
        return false;
    std::lock_guard lock(m_mutex);
    m_tokens.access = object.value(QLatin1String("access")).toString().toUtf8();
    m_tokens.refresh = object.value(QLatin1String("refresh")).toString().toUtf8();
    m_tokens.userId = object.value(QLatin1String("user_id")).toString();
    m_tokens.name = object.value(QLatin1String("name")).toString();
    return true;
}

bool KFCloudTokenKeeper::store(const Tokens& tokens) {
    // These four names must match the ones load() reads. They differ from the server's
    // "access_token" and "refresh_token", which accept() reads.
    QJsonObject object{{QStringLiteral("access"), QString::fromUtf8(tokens.access)},
                       {QStringLiteral("refresh"), QString::fromUtf8(tokens.refresh)},
                       {QStringLiteral("user_id"), tokens.userId},
                       {QStringLiteral("name"), tokens.name}};
    QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // Shared, so that the bytes live until the posted job is done with them, even if the wait
    // below gives up first.
    auto secret = std::make_shared<SecureBytes>(data.constData(), std::size_t(data.size()));
    wipeBytes(data);
    auto waiter = std::make_shared<KFCloudWaiter<int>>();
    std::shared_ptr<SecretStore> store = m_store;
    m_transport->post([store, waiter, secret] {
        store->writeSecret(KFCloudHTTPService::KeyringAccount, *secret, [waiter](int status) { waiter->give(status); });
    });
    // No answer in time counts as a failure, though the posted write is not called off and may
    // still finish later.
    const bool ok = waiter->wait(std::chrono::seconds(15)) && waiter->value == 0;
    if (!ok)
        qCWarning(lcCore) << "The Keyloft Cloud authorization could not be kept in the keyring";
    return ok;
}

void KFCloudTokenKeeper::removeStored() {
    auto waiter = std::make_shared<KFCloudWaiter<int>>();
    std::shared_ptr<SecretStore> store = m_store;
    m_transport->post([store, waiter] {
        store->deleteSecret(KFCloudHTTPService::KeyringAccount, [waiter](int status) { waiter->give(status); });
    });
    waiter->wait(std::chrono::seconds(15));
}

void KFCloudTokenKeeper::accept(const QJsonObject& answer) {
    Tokens fresh;
    fresh.access = answer.value(QLatin1String("access_token")).toString().toUtf8();
    fresh.refresh = answer.value(QLatin1String("refresh_token")).toString().toUtf8();
    {
        std::lock_guard lock(m_mutex);
        // A key that is present wins even when it holds no string: without "name" the old name
        // stays, but with "name": null it becomes empty.
        fresh.userId = answer.contains(QLatin1String("user_id")) ? answer.value(QLatin1String("user_id")).toString()
                                                                 : m_tokens.userId;
        fresh.name =
            answer.contains(QLatin1String("name")) ? answer.value(QLatin1String("name")).toString() : m_tokens.name;
        wipeBytes(m_tokens.access);
        wipeBytes(m_tokens.refresh);
        m_tokens = fresh;
    }
    // Runs after the lock is released, as it can block for 15 seconds. If it fails, the new tokens
    // still serve from memory.
    store(fresh);
    wipeBytes(fresh.access);
    wipeBytes(fresh.refresh);
}

bool KFCloudTokenKeeper::drop() {
    bool had = false;
    {
        std::lock_guard lock(m_mutex);
        // Must be read before the tokens are cleared, since it is the return value.
        had = !m_tokens.isEmpty();
        wipeBytes(m_tokens.access);
        wipeBytes(m_tokens.refresh);
        m_tokens = {};
    }
    removeStored();
    return had;
}
