// The opt-in anonymous usage statistics: nothing is collected or sent unless the user turned
// them on, and no report carries anything from the database.
#include "app/AppStatistics.h"

#include "app/AppDelegate.h"

#include "util/KeyloftPaths.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVStatisticsDelivery.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "util/OLAppStateKeys.h"
#include "util/OLPreferenceKeys.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkInformation>
#include <QOperatingSystemVersion>
#include <QUuid>

namespace {
// Only a definite "disconnected" stops a delivery; unknown, local and site reachability all count
// as reachable. The backend is loaded on the first call that finds no instance.
bool networkIsReachable() {
    // Without a backend the answer is unknown, which does not stop a delivery.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return true;
    return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}
} // namespace

AppStatistics::AppStatistics(AppDelegate& app) : m_app(app) {}

// Defined here because the unique_ptr member needs the complete MVStatisticsDelivery to delete it.
AppStatistics::~AppStatistics() = default;

// Reads at most 256 bytes of the firmware's product name and trims the line end. A file that is
// absent, unreadable or blank gives the fallback text, so the result is never empty.
QString AppStatistics::machineModel() {
    QFile file(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    QString model;
    if (file.open(QIODevice::ReadOnly))
        model = QString::fromUtf8(file.read(256)).trimmed();
    return model.isEmpty() ? QStringLiteral("Just an Apple Computer") : model;
}

// Turns the preference on and builds the delivery once. If the collection address is missing, the
// preference stays on but no delivery exists, so a later call tries again.
void AppStatistics::enableStatisticsCollection() {
    UserDefaults& defaults = UserDefaults::standard();
    if (!defaults.boolForKey(OLAnonymousStatisticsPreference))
        defaults.setBool(OLAnonymousStatisticsPreference, true);
    // After the user turns statistics off and on again, the existing delivery goes on being used:
    // both the enqueue callback and shouldDeliverQueuedMessages read the preference afresh.
    if (m_statistics)
        return;
    const QUrl collection = MVBundledURLHandler::sharedHandler().URLforKey(MVAnonymousStatisticsCollectionURLKey);
    if (collection.isEmpty()) {
        qCWarning(lcApp) << "Warning: unable to load anonymous statistics collection URL from bundle";
        return;
    }
    // The identifier is made on first use and then kept, so reports from later runs carry the same
    // one. The copy in the group defaults follows the standard defaults: where the two differ, the
    // group's is overwritten.
    QString guid = defaults.stringForKey(OLAnonymousStatisticsGUIDKey);
    if (guid.isEmpty()) {
        guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        defaults.setString(OLAnonymousStatisticsGUIDKey, guid);
    }
    if (UserDefaults::group().stringForKey(OLAnonymousStatisticsGUIDKey) != guid)
        UserDefaults::group().setString(OLAnonymousStatisticsGUIDKey, guid);

    // Qt reports an unknown version component as -1, which qMax turns into 0: 6, 8 and -1 give
    // "6.8.0".
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    MVStatisticsDelivery::Configuration configuration;
    configuration.collectionURL = collection;
    configuration.guid = guid;
    configuration.product = QStringLiteral("OFM");
    configuration.defaultPayload = {
        {QStringLiteral("version"), QCoreApplication::applicationVersion()},
        {QStringLiteral("build"), QCoreApplication::applicationVersion()},
        {QStringLiteral("os_version"), QStringLiteral("%1.%2.%3")
                                           .arg(qMax(0, os.majorVersion()))
                                           .arg(qMax(0, os.minorVersion()))
                                           .arg(qMax(0, os.microVersion()))},
        {QStringLiteral("hardware"), machineModel()},
        {QStringLiteral("schema"), OrlithSchemaManager::CurrentSchemaVersion},
    };
    configuration.queuePath = KeyloftPaths::applicationSupportDirectory() + QStringLiteral("/StatisticsQueue.json");
    // The delivery gets the test as a callback, so lock state, preference and network are judged
    // when it asks and not when it is built.
    m_statistics =
        std::make_unique<MVStatisticsDelivery>(configuration, [this] { return shouldDeliverQueuedMessages(); });
    MVStatisticsDelivery* delivery = m_statistics.get();
    MVStatisticsMessenger::sharedMessenger().setDelivery([delivery](const QVariantMap& message, int type) {
        // A report of a user who turned statistics off is not even kept.
        if (UserDefaults::standard().boolForKey(OLAnonymousStatisticsPreference))
            delivery->enqueue(message, type);
    });
    // What an earlier run queued goes out now that the user is (still) opted in.
    QMetaObject::invokeMethod(delivery, &MVStatisticsDelivery::deliverQueuedMessages, Qt::QueuedConnection);
}

// The cheap tests come first, and the network is asked only when both pass. A function set through
// setNetworkReachable replaces the system's network test but not the other two.
bool AppStatistics::shouldDeliverQueuedMessages() const {
    if (m_app.isLocked() || !UserDefaults::standard().boolForKey(OLAnonymousStatisticsPreference))
        return false;
    return m_networkReachable ? m_networkReachable() : networkIsReachable();
}
