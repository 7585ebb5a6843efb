/*
 * Scans the text with one regular expression that has a web and a mail branch, and turns each hit
 * into a range and a URL. A web hit runs up to white space, an angle bracket or a quote, so its
 * tail is trimmed afterwards; a mail hit is used as matched. Hits without a usable URL are
 * dropped.
 */
#include "editor/NoteDataDetector.h"

#include <QRegularExpression>

namespace NoteDataDetector {

namespace {
// Punctuation that ends a sentence rather than an address.
qsizetype trimmedLength(const QString& text, qsizetype start, qsizetype length) {
    static const QString trailing = QStringLiteral(".,;:!?'\")]}>");
    while (length > 0 && trailing.contains(text.at(start + length - 1))) {
        // A closing bracket that closes one inside the address stays.
        const QChar last = text.at(start + length - 1);
        // For a tail such as x_(d)) the counts are 1 and 2, so one bracket goes; then they are 1
        // and 1, and the other stays.
        if (last == u')' && text.mid(start, length).count(u'(') >= text.mid(start, length).count(u')'))
            break;
        --length;
    }
    return length;
}
} // namespace

QList<Match> detect(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(
            R"((?<![\w@.])(?:(?<web>(?:https?://|www\.)[^\s<>"]+)|(?<mail>[\w.+-]+@[\w-]+(?:\.[\w-]+)*\.[A-Za-z]{2,})))"),
        QRegularExpression::UseUnicodePropertiesOption);
    QList<Match> matches;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        Match match;
        match.start = m.capturedStart();
        if (m.capturedLength(QStringLiteral("web")) > 0) {
            match.length = trimmedLength(text, match.start, m.capturedLength());
            QString address = text.mid(match.start, match.length);
            // Without a scheme QUrl would read the host as a path. The match's range still covers
            // just the text in the note.
            if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
                address.prepend(QLatin1String("http://"));
            match.url = QUrl(address, QUrl::StrictMode);
        } else {
            match.length = m.capturedLength();
            match.url = QUrl(QStringLiteral("mailto:") + m.captured(QStringLiteral("mail")), QUrl::StrictMode);
        }
        if (match.length > 0 && match.url.isValid() &&
            (match.url.scheme() == QLatin1String("mailto") || !match.url.host().isEmpty()))
            matches.append(match);
    }
    return matches;
}

} // namespace NoteDataDetector
