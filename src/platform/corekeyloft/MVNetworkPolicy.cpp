/*
 * Accepts a service address if it is https with a host or, in Qt's test mode only, plain http to a
 * loopback IP address.
 */
#include "platform/corekeyloft/MVNetworkPolicy.h"

#include <QHostAddress>
#include <QStandardPaths>

namespace MVNetworkPolicy {

bool isAllowedServiceAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http") || !QStandardPaths::isTestModeEnabled())
        return false;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

} // namespace MVNetworkPolicy
