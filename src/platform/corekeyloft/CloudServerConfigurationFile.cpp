// The override file reader, kept apart so that only its users pull in the property-list reader.
#include "platform/corekeyloft/CloudServerConfiguration.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/foundation/PropertyList.h"

#include <QCoreApplication>

namespace {

// A flag counts only when it is a boolean or a number that is true.
bool flag(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    const auto type = value.typeId();
    // The type is tested first because QVariant::toBool also converts text, and the string "NO"
    // would come out as true. A missing key gives an invalid QVariant, which matches none of these
    // types and so reads as false.
    if (type == QMetaType::Bool || type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double)
        return value.toBool();
    return false;
}

} // namespace

std::optional<CloudServerConfiguration> CloudServerConfiguration::loadConfigurationWithFileURL(const QString& path,
                                                                                               Error* error) {
    Error readError;
    const QVariant root = PropertyList::readFile(path, &readError);
    // A failed read is passed on with its own error, separate from the host name error below.
    if (readError)
        return Error::set(error, readError), std::nullopt;
    // A root that is not a map converts to an empty map, so the lookups below are harmless and the
    // type check rejects it.
    const QVariantMap map = root.toMap();
    const QString host = map.value(KFServerHostnameKey).toString().trimmed();
    // The slash test turns away a full address with a scheme or a path where a bare host name is
    // expected.
    if (root.typeId() != QMetaType::QVariantMap || host.isEmpty() || host.contains(QLatin1Char('/'))) {
        Error::set(error, Error(QStringLiteral("CloudServerConfigurationErrorDomain"), 1,
                                QCoreApplication::translate("CloudServerConfiguration",
                                                            "The server configuration file has no valid host name.")));
        return std::nullopt;
    }
    CloudServerConfiguration configuration(host, flag(map, QStringLiteral("KFServerUsesSeparatePortsKey")),
                                           flag(map, QStringLiteral("KFServerHTTPSOverrideKey")),
                                           flag(map, QStringLiteral("KFServerUsesPort4000Key")));
    const QVariant port = map.value(QStringLiteral("KFServerPortKey"));
    // A port written as text or as a fraction is ignored and stays 0, which leaves the choice to
    // the flags. An integer such as 70000 ends the same way, because setPort turns it into 0.
    if (port.typeId() == QMetaType::Int || port.typeId() == QMetaType::LongLong)
        configuration.setPort(port.toInt());
    return configuration;
}
