// The session client's Keyloft Cloud runs and the sign-in link.
#include "platform/corekeyloft/MVSessionClient.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/KFCloudHTTPService.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVCloudSyncManager.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/corekeyloft/MVSessionSyncManager.h"
#include "platform/foundation/NotificationCenter.h"

#include <QCoreApplication>
#include <QUrlQuery>

namespace {

const QString MagicLinkPath = QStringLiteral("/magic-link/email");

// The errors that need the user before automatic sync may go on: a refused sign-in and a
// sync key that does not open the account's files.
bool isHalting(const Error& error) {
    // Codes are compared within their own domain, so an equal number from elsewhere does not halt
    // automatic sync.
    if (error.domain() == MVSessionClientErrorDomain)
        return error.code() == KFCloudHTTPService::unauthorizedError().code();
    return error.domain() == MVSessionSyncManager::ErrorDomain && error.code() == 13;
}

} // namespace

bool MVSessionClient::handleURL(const QUrl& url) {
    // In the app link, magic-link is the URL's host and /email its path, so the two are joined;
    // the https form carries all of /magic-link/email in its path.
    const bool app =
        url.scheme() == QLatin1String("keyloft") && url.host() + url.path() == QLatin1String("magic-link/email");
    // A web link counts only from the configured server.
    const QString server = KeyloftSyncState::sharedState().serverConfiguration().hostname();
    // Without the empty check, an https address with no host would match while no server is
    // configured.
    const bool web = url.scheme() == QLatin1String("https") && url.path() == MagicLinkPath && !server.isEmpty() &&
                     url.host().compare(server, Qt::CaseInsensitive) == 0;
    if (!app && !web) {
        qCInfo(lcCore) << "Session client ignores address with scheme" << url.scheme();
        return false;
    }
    QString token;
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& [name, value] : items) {
        if (name == QLatin1String("token"))
            token = value; // the last one counts
    }
    // Taking the last value also means that token=a&token= ends up empty and is turned away.
    if (token.isEmpty())
        return false;
    // The token is a credential: it is never logged.
    qCInfo(lcCore) << "Signing in to Keyloft Cloud with a sign-in link";
    getAccessTokenAutomatingAuthorizationCodeFlowUsingCredentials(
        KFSignInCredentials::withToken(token), [](const MVSessionClientResult& result) {
            if (!result.success)
                qCWarning(lcCore).noquote() << "Sign-in link refused:" << result.error.toString();
        });
    // True says that the link was taken up, not that the sign-in worked; a refusal is only logged.
    return true;
}

bool MVSessionClient::cloudSyncAvailable() const {
    if (KeyloftSyncState::sharedState().syncConfiguration().syncServiceType() != MVSyncConfiguration::KeyloftCloud)
        return false;
    if (!isAuthorized())
        return false;
    const auto manager = sessionManager();
    // getSyncKey is empty while the metadata is closed, so this turns false at the lock even if
    // the client stays authorised.
    return manager && manager->getSyncKey().size() == 32;
}

bool MVSessionClient::shouldPush() const {
    const MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
    // runCloudOperation puts a halting error into this same configuration, which stops automatic
    // pushes; it does not test for one itself, so a run called for directly still goes ahead.
    return configuration.isEnabled() && !configuration.haltingError() && cloudSyncAvailable();
}

QString MVSessionClient::operationActionWithServiceNameForOperation(int operation) {
    switch (operation) {
    case 2:
        return QCoreApplication::translate("MVSessionClient", "Overwrite Keyloft Cloud");
    case 3:
        return QCoreApplication::translate("MVSessionClient", "Restore from Keyloft Cloud");
    case 4:
        return QCoreApplication::translate("MVSessionClient", "Merge with Keyloft Cloud");
    default:
        return QCoreApplication::translate("MVSessionClient", "Sync with Keyloft Cloud");
    }
}

void MVSessionClient::cancelCloudOperation() {
    // m_running is read under the lock that sets and clears it, so the transport still exists
    // during cancelSync. With no run under way the flag has no effect, as the next run resets it.
    std::lock_guard lock(m_mutex);
    m_cancelRun = true;
    if (m_running)
        m_running->cancelSync();
}

MVSessionClient::CloudRunResult MVSessionClient::runCloudOperation(int operation) {
    // Held for the whole run, so a second caller waits. m_mutex is taken just briefly, which lets
    // cancelCloudOperation in while the transport works.
    std::lock_guard serial(m_runMutex);
    CloudRunResult result;
    KeyloftSyncState& state = KeyloftSyncState::sharedState();
    const auto service = std::dynamic_pointer_cast<KFCloudHTTPService>(cloudService());
    const auto manager = sessionManager();
    // The two early returns change no status and post no notification; a service of another type,
    // such as a test's, ends here as well.
    if (!service) {
        result.error = serviceUnreachableError();
        return result;
    }
    if (!manager || manager->getSyncKey().size() != 32) {
        result.error = noSyncKeyError();
        return result;
    }
    MVCloudSyncManager transport(service);
    transport.setSessionManager(manager);
    transport.setSelectedOperation(operation);
    {
        std::lock_guard lock(m_mutex);
        m_cancelRun = false;
        m_running = &transport;
    }
    MVLogger::sharedLogger().addTextToLog(
        QStringLiteral("Started Keyloft Cloud %1").arg(MVSessionSyncManager::nameForOperation(operation)));
    transport.startOperation();
    {
        std::lock_guard lock(m_mutex);
        m_running = nullptr;
    }
    result.error = transport.lastError();
    result.success = !result.error;
    result.pulledChanges = transport.pulledChanges();
    // A cancel that comes too late to stop a successful run leaves it a success. The exchange also
    // clears the flag.
    result.canceled = m_cancelRun.exchange(false) && !result.success;
    result.halting = !result.success && !result.canceled && isHalting(result.error);

    if (result.success) {
        state.setKeyloftCloudStatus(KFSyncStatus::statusReady());
    } else if (result.halting) {
        state.syncConfiguration().setHaltingError(result.error);
        // If the service is no longer authorised, the status says so; with authorisation intact,
        // as for a sync key that does not fit, the error text is shown.
        state.setKeyloftCloudStatus(service->isAuthorized()
                                        ? KFSyncStatus{KFSyncStatus::Error, result.error.localizedDescription()}
                                        : KFSyncStatus::statusUnauthorized());
    } else if (transport.lastErrorIsRetryable()) {
        state.setKeyloftCloudStatus({KFSyncStatus::Offline, result.error.localizedDescription()});
    } else if (!result.canceled) {
        // A canceled run keeps the earlier status, unless its error was retryable and the branch
        // above has already shown Offline.
        state.setKeyloftCloudStatus({KFSyncStatus::Error, result.error.localizedDescription()});
    }
    if (!result.success)
        MVLogger::sharedLogger().addTextToLog(
            QStringLiteral("Keyloft Cloud sync error = %1").arg(result.error.toString()));
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.post(MVKeyloftCloudStatusNotification, nullptr,
                {{MVKeyloftCloudStatusNotificationInfoKey, QVariant::fromValue(result.error)},
                 {QStringLiteral("halting"), result.halting}});
    // Not tied to success: a run that pulled changes and then failed posts this too.
    if (result.pulledChanges)
        center.post(MVBackgroundSyncNotification);
    return result;
}
