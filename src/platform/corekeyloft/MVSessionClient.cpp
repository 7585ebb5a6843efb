#include "MVSessionClient.h"

#include "CoreKeyloftConstants.h"
#include "Logging.h"
#include "MVSessionManager.h"

#include <QCoreApplication>

bool MVSessionClient::handleURL(const QUrl& url)
{
    qCInfo(lcCore) << "Session client ignores address with scheme" << url.scheme();
    return false;
}

void MVSessionClient::doesAccountExistForEmail(const QString&, std::function<void(const MVSessionClientResult&)> result)
{
    if (result)
        result({false, serviceUnreachableError()});
}

std::shared_ptr<MVSessionManager> MVSessionClient::sessionManager() const
{
    std::lock_guard lock(m_mutex);
    return m_manager;
}

void MVSessionClient::setSessionManager(std::shared_ptr<MVSessionManager> manager)
{
    std::lock_guard lock(m_mutex);
    m_manager = std::move(manager);
}

Error MVSessionClient::noSyncKeyError()
{
    return Error(MVSessionClientErrorDomain, MVSessionClientErrorNoSyncKey,
                 QCoreApplication::translate("MVSessionClient", "No sync key"),
                 QCoreApplication::translate("MVSessionClient", "Sync has not been set up for this database."));
}

Error MVSessionClient::serviceUnreachableError()
{
    return Error(MVSessionClientErrorDomain, MVSessionClientErrorServiceUnreachable,
                 QCoreApplication::translate("MVSessionClient", "Keyloft Cloud could not be reached."),
                 QCoreApplication::translate("MVSessionClient",
                                             "You can set up sync at any time later. Choose “Set Up Later” "
                                             "to go on without an account."));
}
