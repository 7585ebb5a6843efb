/*
 * Loads a key-to-address table once, at construction, and opens addresses from it or from callers.
 * A key goes through stringForKey(), where a user setting may replace the bundled text, then
 * through strict parsing in URLforKey(). Both ways of opening end in openURL(), which checks the
 * scheme, reduces mail addresses and passes the result to the opener. If the table can't be read
 * it stays empty, and lookups then give an empty text unless a user setting supplies one.
 */
#include "platform/corekeyloft/MVBundledURLHandler.h"

#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/URLOpener.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

// A plain function at global scope, because Q_INIT_RESOURCE can't be used inside a namespace. It
// must run before the file is opened, as resources linked from a static library may otherwise not
// be registered.
static void initCoreKeyloftResources() {
    Q_INIT_RESOURCE(corekeyloft);
}

MVBundledURLHandler::MVBundledURLHandler(const QString& resourcePath, URLOpener* opener) : m_opener(opener) {
    initCoreKeyloftResources();
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCore) << "Unable to read the address list" << resourcePath;
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        qCWarning(lcCore) << "The address list" << resourcePath << "is not a JSON object:" << parseError.errorString();
        return;
    }
    const QJsonObject object = document.object();
    // Entries that aren't strings are skipped, so their keys behave like unknown ones.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString())
            m_strings.insert(it.key(), it.value().toString());
}

MVBundledURLHandler& MVBundledURLHandler::sharedHandler() {
    static MVBundledURLHandler handler;
    return handler;
}

QString MVBundledURLHandler::stringForKey(const QString& key) const {
    // The service addresses (statistics collection, release feeds) are settings: a value
    // stored under the same key in the user's configuration wins over the built-in one.
    if (isServiceAddressKey(key)) {
        const QString stored = UserDefaults::standard().stringForKey(key);
        // An empty setting doesn't hide the bundled address; it falls through to the table.
        if (!stored.isEmpty())
            return stored;
    }
    return m_strings.value(key);
}

bool MVBundledURLHandler::isServiceAddressKey(const QString& key) {
    return key == MVAnonymousStatisticsCollectionURLKey || key == OLUpdaterBetaFeedKey ||
           key == OLUpdaterReleaseFeedKey || key == OLRemoteMessageURLKey;
}

QUrl MVBundledURLHandler::URLforKey(const QString& key) const {
    const QString text = stringForKey(key);
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

// Besides the scheme, an address needs a target: mailto without a recipient in its path is
// refused, and so is http or https without a host. A file address fails on its scheme.
bool MVBundledURLHandler::isOpenableURL(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// Builds a new address from the listed parts instead of removing unwanted ones, so an unknown
// query key is dropped by default. For example, the query "Subject=Hi&cc=x&attach=y" becomes
// "subject=Hi".
QUrl MVBundledURLHandler::handedOverURL(const QUrl& url) {
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0)
        return url;
    const QUrlQuery given(url);
    QUrlQuery kept;
    // Values stay percent-encoded while they are copied; decoded, a "%26" inside a body would
    // become "&" and start a new query item.
    for (const auto& [key, value] : given.queryItems(QUrl::FullyEncoded)) {
        const QString name = key.toLower();
        if (name == QLatin1String("subject") || name == QLatin1String("body"))
            kept.addQueryItem(name, value);
    }
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(url.path(QUrl::FullyEncoded));
    if (!kept.isEmpty())
        mail.setQuery(kept.query(QUrl::FullyEncoded));
    return mail;
}

bool MVBundledURLHandler::openURLForKey(const QString& key) const {
    const QUrl url = URLforKey(key);
    // openURL() checks again; the check here lets the log name the key.
    if (!isOpenableURL(url)) {
        qCWarning(lcCore) << "Refusing to open the address for" << key;
        return false;
    }
    return openURL(url);
}

bool MVBundledURLHandler::openURL(const QUrl& url) const {
    if (!isOpenableURL(url)) {
        qCWarning(lcCore) << "Refusing to open an address with the scheme" << url.scheme();
        return false;
    }
    // Without an opener of its own, the handler uses the desktop's.
    return (m_opener ? *m_opener : URLOpener::desktop()).openURL(handedOverURL(url));
}
