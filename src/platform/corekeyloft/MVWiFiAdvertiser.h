#pragma once

#include <QString>

#include <functional>
#include <memory>

// Announces the Desktop WiFi listener on the local network (DNS-SD). `start` reports once,
// from any thread: true with the name the service got, or false with the reason.
class MVWiFiAdvertiser {
public:
    using Report = std::function<void(bool advertised, const QString& nameOrReason)>;
    virtual ~MVWiFiAdvertiser() = default;
    virtual void start(const QString& name, const QString& type, quint16 port, Report report) = 0;
    virtual void stop() = 0;

    // The Avahi advertiser (the system's mDNS daemon over D-Bus).
    static std::unique_ptr<MVWiFiAdvertiser> createAvahi();
};
