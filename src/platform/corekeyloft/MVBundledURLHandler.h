#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

class URLOpener;

// Keys of the service addresses; a user default stored under the same key overrides the
// bundled address (see isServiceAddressKey).
inline const QString MVAnonymousStatisticsCollectionURLKey = QStringLiteral("MVAnonymousStatisticsCollectionURLKey");
inline const QString OLUpdaterBetaFeedKey = QStringLiteral("OLUpdaterBetaFeedKey");
inline const QString OLUpdaterReleaseFeedKey = QStringLiteral("OLUpdaterReleaseFeedKey");
inline const QString OLRemoteMessageURLKey = QStringLiteral("OLRemoteMessageURLKey");

// Help and web addresses by key (OLDocumentationURLKey and the like), read from a JSON
// resource that maps each key to its address. Only http, https and mailto addresses are
// handed to the desktop.
class MVBundledURLHandler {
public:
    explicit MVBundledURLHandler(const QString& resourcePath = defaultResourcePath(), URLOpener* opener = nullptr);

    static MVBundledURLHandler& sharedHandler();
    static QString defaultResourcePath() { return QStringLiteral(":/corekeyloft/BundledURLs.json"); }

    // The text stored for the key, or an empty string for an unknown key. For the service
    // addresses, the user's setting of the same name comes first.
    QString stringForKey(const QString& key) const;
    static bool isServiceAddressKey(const QString& key);
    // The address for the key; invalid for an unknown key or an unparsable text.
    QUrl URLforKey(const QString& key) const;
    // Opens the key's address; false for an unknown key, a refused scheme or a failure.
    bool openURLForKey(const QString& key) const;

    // Opens an address; false for a refused scheme or a failure.
    bool openURL(const QUrl& url) const;
    static bool isOpenableURL(const QUrl& url);
    // The address as the desktop gets it: a mail address keeps only its recipients and its
    // subject and body; other query keys (attach=, which a mail client may take for a local
    // file to send) and a fragment are dropped. Other addresses are unchanged.
    static QUrl handedOverURL(const QUrl& url);
    void setOpener(URLOpener* opener) { m_opener = opener; }

private:
    QHash<QString, QString> m_strings;
    URLOpener* m_opener;
};
