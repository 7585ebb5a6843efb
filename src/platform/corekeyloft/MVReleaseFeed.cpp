/*
 * Downloads an XML release feed and reports whether it names a version newer than the current one.
 * The check tests the address, fetches the feed, has each item read into a release, keeps the one
 * with the highest version and compares that with the current version. Failures reach the same
 * callback as text in the result.
 */
#include "platform/corekeyloft/MVReleaseFeed.h"

#include "platform/corekeyloft/MVNetworkPolicy.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QVersionNumber>
#include <QXmlStreamReader>

namespace {
// A feed is a few kilobytes; a larger answer is not a feed.
constexpr qint64 MaxFeedSize = 4 * 1024 * 1024;

// A relative address or another scheme, such as "ftp", gives an empty address, which readItem
// treats as a missing link.
QUrl pageAddress(const QString& text) {
    const QUrl url(text.trimmed());
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        return url;
    return {};
}

// Expects the reader on an item's start tag and leaves it on the matching end tag. Each branch
// must consume its child element completely, or nested elements would be taken for the item's own.
MVReleaseFeed::Release readItem(QXmlStreamReader& xml) {
    MVReleaseFeed::Release release;
    QUrl notes;
    while (xml.readNextStartElement()) {
        // The local name without its namespace prefix, so prefixed and plain elements are treated
        // alike.
        const QStringView name = xml.name();
        if (name == QLatin1String("title")) {
            release.title = xml.readElementText().trimmed();
        } else if (name == QLatin1String("shortVersionString")) {
            release.version = xml.readElementText().trimmed();
        } else if (name == QLatin1String("version")) {
            release.build = xml.readElementText().trimmed();
        } else if (name == QLatin1String("link")) {
            release.link = pageAddress(xml.readElementText());
        } else if (name == QLatin1String("releaseNotesLink")) {
            notes = pageAddress(xml.readElementText());
        } else if (name == QLatin1String("enclosure")) {
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                // Attributes only fill gaps, while the child elements above assign directly and so
                // win in either order.
                if (attribute.name() == QLatin1String("shortVersionString") && release.version.isEmpty())
                    release.version = attribute.value().toString().trimmed();
                else if (attribute.name() == QLatin1String("version") && release.build.isEmpty())
                    release.build = attribute.value().toString().trimmed();
            }
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    // An item with only a build number, say 214, is compared by that number.
    if (release.version.isEmpty())
        release.version = release.build;
    if (release.link.isEmpty())
        release.link = notes;
    return release;
}
} // namespace

MVReleaseFeed::MVReleaseFeed(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {
    // Redirects are followed, but not from HTTPS down to HTTP.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

int MVReleaseFeed::compareVersions(const QString& a, const QString& b) {
    // Dotted numbers first; a remaining suffix ("-beta1", "rc2") marks a pre-release, which
    // comes before the release of the same numbers.
    qsizetype suffixA = 0;
    qsizetype suffixB = 0;
    // Normalising drops trailing zeros, so "2.0" equals "2", and numbers compare as numbers, so
    // "1.10" is above "1.9". For "2.0-beta1" the suffix index is 3, less than the length of 9,
    // which marks a pre-release.
    const QVersionNumber numbersA = QVersionNumber::fromString(a.trimmed(), &suffixA).normalized();
    const QVersionNumber numbersB = QVersionNumber::fromString(b.trimmed(), &suffixB).normalized();
    if (const int order = QVersionNumber::compare(numbersA, numbersB); order != 0)
        return order;
    const bool preA = suffixA < a.trimmed().size();
    const bool preB = suffixB < b.trimmed().size();
    if (preA != preB)
        return preA ? -1 : 1;
    return QString::compare(a.trimmed().mid(suffixA), b.trimmed().mid(suffixB));
}

std::optional<MVReleaseFeed::Release> MVReleaseFeed::newestRelease(const QByteArray& feed, QString* error) {
    QXmlStreamReader xml(feed);
    std::optional<Release> newest;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("item")) {
            Release release = readItem(xml);
            if (release.version.isEmpty())
                continue;
            // The order of items does not matter, and of two equal versions the first stays.
            if (!newest || compareVersions(release.version, newest->version) > 0)
                newest = std::move(release);
        }
    }
    // An XML error discards releases already found, since a damaged or cut-off feed may lack the
    // newest one.
    if (xml.hasError()) {
        if (error)
            *error = tr("The release feed cannot be read: %1").arg(xml.errorString());
        return std::nullopt;
    }
    if (!newest && error)
        *error = tr("The release feed names no release.");
    return newest;
}

// For a refused address the callback runs before this method returns; otherwise it runs when the
// reply finishes.
void MVReleaseFeed::check(const QUrl& feed, const QString& current, std::function<void(const Result&)> done) {
    if (!MVNetworkPolicy::isAllowedServiceAddress(feed)) {
        Result result;
        result.error = tr("The release feed must be an HTTPS address.");
        done(result);
        return;
    }
    QNetworkRequest request(feed);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting makes the reply finish with an error, so the callback still gets a result.
        if (received > MaxFeedSize)
            reply->abort();
    });
    // With this object as context, the callback is dropped if the feed object is destroyed first.
    connect(reply, &QNetworkReply::finished, this, [reply, current, done = std::move(done)] {
        reply->deleteLater();
        Result result;
        if (reply->error() != QNetworkReply::NoError) {
            result.error = reply->errorString();
            done(result);
            return;
        }
        std::optional<Release> newest = newestRelease(reply->readAll(), &result.error);
        if (!newest) {
            done(result);
            return;
        }
        result.release = *newest;
        // A current version above the newest in the feed also counts as up to date.
        result.status = compareVersions(newest->version, current) > 0 ? Result::NewerAvailable : Result::UpToDate;
        done(result);
    });
}
