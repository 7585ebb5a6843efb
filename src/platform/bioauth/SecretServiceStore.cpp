/*
 * Keeps one secret per account in the desktop keyring by running QtKeychain jobs. Each operation
 * builds a job, connects to its finished signal and only then starts it, and the result arrives
 * later through the callback. The job's error is translated to an MVBioAuthStatus number first, so
 * QtKeychain's own codes do not reach the callers.
 */
#include "platform/bioauth/SecretStore.h"

#include "platform/foundation/Logging.h"
#include "platform/bioauth/MVBioAuthStatus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <qt6keychain/keychain.h>

namespace {

const QString kSecretsService = QStringLiteral("org.freedesktop.secrets");

// Keeps a refusal by the user apart from a refusal by the keyring: the first counts as a
// cancellation, the second as MVBioAuthStatusInteractionNotAllowed.
int statusForJob(const QKeychain::Job* job) {
    switch (job->error()) {
    case QKeychain::NoError:
        return MVBioAuthStatusSuccess;
    case QKeychain::EntryNotFound:
        return MVBioAuthStatusItemNotFound;
    case QKeychain::AccessDeniedByUser:
        return MVBioAuthStatusUserCancelled;
    case QKeychain::AccessDenied:
        return MVBioAuthStatusInteractionNotAllowed;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return MVBioAuthStatusNotAvailable;
    default:
        return MVBioAuthStatusUnknown;
    }
}

// With auto-delete on, the job frees itself after it has finished, so callers must neither delete
// it nor keep the pointer.
template <typename Job> Job* makeJob(const QString& service, const QString& account) {
    auto* job = new Job(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // the item lives in the keyring or nowhere
    job->setKey(account);
    return job;
}

// For jobs that return no data. The job is also the connection's context, so the callback goes
// away together with it.
template <typename Job> void finishWithStatus(Job* job, SecretStore::StatusDone done) {
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* finished) {
        const int status = statusForJob(finished);
        // A missing item is an ordinary answer and is passed on without a warning.
        if (status != MVBioAuthStatusSuccess && status != MVBioAuthStatusItemNotFound)
            qCWarning(lcBioAuth) << "Keyring operation failed:" << finished->errorString();
        done(status);
    });
    job->start();
}

} // namespace

SecretServiceStore::SecretServiceStore(QString serviceName) : m_service(std::move(serviceName)) {}

bool SecretServiceStore::isAvailable() const {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // There is no interface object when the session bus is not connected.
    if (!bus)
        return false;
    if (bus->isServiceRegistered(kSecretsService))
        return true;
    // The service may not be running yet but be startable by the bus on first use, which counts as
    // available too.
    const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kSecretsService);
}

void SecretServiceStore::readSecret(const QString& account, ReadDone done) {
    auto* job = makeJob<QKeychain::ReadPasswordJob>(m_service, account);
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* finished) {
        // The cast holds because this lambda is connected to a ReadPasswordJob only.
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        const int status = statusForJob(read);
        if (status != MVBioAuthStatusSuccess) {
            if (status != MVBioAuthStatusItemNotFound)
                qCWarning(lcBioAuth) << "Keyring read failed:" << read->errorString();
            return done(status, {});
        }
        QByteArray data = read->binaryData();
        // The length is passed explicitly, so zero bytes inside the secret do not cut it short.
        SecureBytes secret(data.constData(), std::size_t(data.size()));
        wipeBytes(data);
        done(status, std::move(secret));
    });
    job->start();
}

void SecretServiceStore::writeSecret(const QString& account, const SecureBytes& secret, StatusDone done) {
    auto* job = makeJob<QKeychain::WritePasswordJob>(m_service, account);
    QByteArray data(reinterpret_cast<const char*>(secret.data()), qsizetype(secret.size()));
    // Written as binary to match binaryData() in readSecret; the secret need not be valid text.
    job->setBinaryData(data);
    wipeBytes(data);
    finishWithStatus(job, std::move(done));
}

void SecretServiceStore::deleteSecret(const QString& account, StatusDone done) {
    finishWithStatus(makeJob<QKeychain::DeletePasswordJob>(m_service, account), std::move(done));
}
