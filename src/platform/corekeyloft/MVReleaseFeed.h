#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// The release feed: an RSS document with one <item> per release, in the usual appcast form
// (<sparkle:shortVersionString> or the enclosure's attribute for the version shown to users,
// <sparkle:version> for the build, <link> or <sparkle:releaseNotesLink> for the page that
// describes the release). Keyloft only reads versions and the page address: it never fetches
// an enclosure, and it runs nothing it downloads.
class MVReleaseFeed : public QObject {
    Q_OBJECT
public:
    struct Release {
        QString title;
        QString version; // shown to users, e.g. "1.4.2"
        QString build;
        QUrl link; // http or https only; empty when the feed gives none
    };
    struct Result {
        enum Status { UpToDate, NewerAvailable, Failed };
        Status status = Failed;
        Release release;
        QString error;
    };

    explicit MVReleaseFeed(QObject* parent = nullptr);

    // The newest release of a feed; none with `error` set when the feed cannot be read.
    static std::optional<Release> newestRelease(const QByteArray& feed, QString* error = nullptr);
    // <0, 0, >0 as `a` is older than, the same as or newer than `b` ("1.10" > "1.9").
    static int compareVersions(const QString& a, const QString& b);

    // Reads the feed at `feed` (HTTPS only) and compares its newest release with `current`.
    void check(const QUrl& feed, const QString& current, std::function<void(const Result&)> done);

private:
    QNetworkAccessManager* m_network;
};
