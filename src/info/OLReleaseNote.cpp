/*
 * Turns the dictionaries of a parsed property list into release notes with texts ready to show.
 * notesFromPropertyList walks the array and hands each dictionary to the constructor, which reads
 * its keys once; a missing key leaves an empty text or an invalid date or URL.
 */
#include "info/OLReleaseNote.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVariantList>

OLReleaseNote::OLReleaseNote(const QVariantMap& dictionary, bool isLatest)
    : m_latestVersion(isLatest), m_appVersion(dictionary.value(QStringLiteral("version")).toString()) {
    m_version = isLatest ? QStringLiteral("%1 - %2").arg(m_appVersion,
                                                         QCoreApplication::translate("OLReleaseNote", "Latest Version"))
                         : m_appVersion;
    m_date = dictionary.value(QStringLiteral("date")).toDateTime();
    const QString blog = dictionary.value(QStringLiteral("blogURL")).toString();
    if (!blog.isEmpty()) {
        const QUrl url(blog, QUrl::StrictMode);
        // Only a web page is linked.
        if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            m_blogURL = url;
    }
    QStringList lines;
    for (const QVariant& change : dictionary.value(QStringLiteral("changes")).toList())
        lines.append(QStringLiteral("\u2022 %1").arg(change.toString()));
    m_changes = lines.join(QLatin1Char('\n'));
}

QList<OLReleaseNote> OLReleaseNote::notesFromPropertyList(const QVariant& list) {
    QList<OLReleaseNote> notes;
    for (const QVariant& item : list.toList()) {
        // The first dictionary accepted counts as the latest: in [text, 4.3.0, 4.2.0] the text is
        // skipped and 4.3.0 gets the mark.
        if (item.typeId() == QMetaType::QVariantMap)
            notes.append(OLReleaseNote(item.toMap(), notes.isEmpty()));
    }
    return notes;
}
