#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <QUrl>

#include <optional>

// Where the cloud service lives: its host name and how to reach it.
class CloudServerConfiguration {
public:
    CloudServerConfiguration() = default;
    CloudServerConfiguration(QString hostname, bool usesSeparatePorts, bool overridesHTTPS, bool usesPort4000);

    // Reads an override file: a property list with the keys KFServerHostnameKey,
    // KFServerUsesSeparatePortsKey, KFServerHTTPSOverrideKey and KFServerUsesPort4000Key, and
    // optionally KFServerPortKey (a port number that wins over the other port choices).
    static std::optional<CloudServerConfiguration> loadConfigurationWithFileURL(const QString& path, Error* error);

    QString hostname() const { return m_hostname; }
    bool usesSeparatePorts() const { return m_usesSeparatePorts; }
    // Plain http instead of https (a development server).
    bool overridesHTTPS() const { return m_overridesHTTPS; }
    bool usesPort4000() const { return m_usesPort4000; }
    // An explicit port (1-65535); 0 when the flags choose it.
    int port() const { return m_port; }
    void setPort(int port) { m_port = port > 0 && port < 65536 ? port : 0; }
    // A server is configured when it has a host name.
    bool isConfigured() const { return !m_hostname.isEmpty(); }

    // The base address of one of the service's servers (0 the main API server).
    QUrl URLComponentsWithServerType(int serverType) const;
    // A page on the main server (its questions, its terms); empty without a host name.
    QUrl pageURL(const QString& path) const;

    bool operator==(const CloudServerConfiguration&) const = default;

private:
    QString m_hostname;
    bool m_usesSeparatePorts = false;
    bool m_overridesHTTPS = false;
    bool m_usesPort4000 = false;
    int m_port = 0;
};
