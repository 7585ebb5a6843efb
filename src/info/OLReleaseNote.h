#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariantMap>

// One version of the release notes: its version line, date, optional blog post and its
// changes as a bulleted text.
class OLReleaseNote {
public:
    OLReleaseNote(const QVariantMap& dictionary, bool isLatest);

    bool isLatestVersion() const { return m_latestVersion; }
    // "4.3.0", or "4.3.0 - Latest Version" for the newest.
    QString version() const { return m_version; }
    QDateTime date() const { return m_date; }
    QUrl blogURL() const { return m_blogURL; }
    // "• change" lines joined by line feeds; empty without changes.
    QString changes() const { return m_changes; }
    QString appVersion() const { return m_appVersion; }

    // The notes of a property list (an array of dictionaries, newest first).
    static QList<OLReleaseNote> notesFromPropertyList(const QVariant& list);

private:
    bool m_latestVersion;
    QString m_version;
    QDateTime m_date;
    QUrl m_blogURL;
    QString m_changes;
    QString m_appVersion;
};
