#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <mutex>

class KFCloudHTTPTransport;
class SecretStore;

// The Keyloft Cloud client's tokens: held in memory behind a lock and kept only in the
// keyring (one item, KFCloudHTTPService::KeyringAccount). Tokens leaving memory are wiped.
// Keyring work runs on the transport's network thread (the keyring client needs an event
// loop); each call blocks until the keyring answers or 15 seconds pass.
class KFCloudTokenKeeper {
public:
    struct Tokens {
        QByteArray access;
        QByteArray refresh;
        QString userId;
        QString name;
        bool isEmpty() const { return access.isEmpty() && refresh.isEmpty(); }
    };

    KFCloudTokenKeeper(KFCloudHTTPTransport* transport, std::shared_ptr<SecretStore> store);
    ~KFCloudTokenKeeper();
    KFCloudTokenKeeper(const KFCloudTokenKeeper&) = delete;
    KFCloudTokenKeeper& operator=(const KFCloudTokenKeeper&) = delete;

    Tokens tokens() const;
    bool isAuthorized() const;
    QString userId() const;
    QString accountName() const;
    void setProfile(const QString& name, const QString& userId);

    // Reads the tokens from the keyring; false when there were none.
    bool load();
    // Takes the tokens of a server answer (with "access_token" and "refresh_token"; the user
    // id and name stay as they were when the answer has none) and keeps them in the keyring.
    void accept(const QJsonObject& answer);
    // Forgets the tokens here and in the keyring; whether there were any.
    bool drop();

private:
    bool store(const Tokens& tokens);
    void removeStored();

    KFCloudHTTPTransport* m_transport;
    std::shared_ptr<SecretStore> m_store;
    mutable std::mutex m_mutex;
    Tokens m_tokens;
};
