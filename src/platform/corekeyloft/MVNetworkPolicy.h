#pragma once

#include <QUrl>

// Which addresses Keyloft's own services (usage statistics, the release feed) may talk to:
// HTTPS only. Tests that serve on the loopback interface may use plain HTTP there, and only
// while Qt's test mode is on (QStandardPaths::setTestModeEnabled).
namespace MVNetworkPolicy {

bool isAllowedServiceAddress(const QUrl& url);

} // namespace MVNetworkPolicy
