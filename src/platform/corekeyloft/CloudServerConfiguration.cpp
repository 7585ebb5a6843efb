/*
 * Builds the addresses of the cloud service's servers from a host name, the flags and an optional
 * port.
 */
#include "platform/corekeyloft/CloudServerConfiguration.h"

CloudServerConfiguration::CloudServerConfiguration(QString hostname, bool usesSeparatePorts, bool overridesHTTPS,
                                                   bool usesPort4000)
    : m_hostname(std::move(hostname)), m_usesSeparatePorts(usesSeparatePorts), m_overridesHTTPS(overridesHTTPS),
      m_usesPort4000(usesPort4000) {}

QUrl CloudServerConfiguration::pageURL(const QString& path) const {
    if (m_hostname.isEmpty())
        return {};
    QUrl url = URLComponentsWithServerType(0);
    // A host name that QUrl rejects ends in an empty URL, just as an empty name does.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    url.setPath(path);
    return url;
}

QUrl CloudServerConfiguration::URLComponentsWithServerType(int serverType) const {
    QUrl url;
    url.setScheme(m_overridesHTTPS ? QStringLiteral("http") : QStringLiteral("https"));
    url.setHost(m_hostname);
    // The first match wins, and only separate ports depend on serverType: type 2 gives 8445 over
    // https and 8082 over http. With no match the URL carries no port and the scheme's default
    // applies.
    if (m_port > 0)
        url.setPort(m_port);
    else if (m_usesPort4000)
        url.setPort(4000);
    else if (m_usesSeparatePorts)
        url.setPort((m_overridesHTTPS ? 8080 : 8443) + serverType);
    return url;
}
