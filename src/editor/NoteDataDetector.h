#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Finds the web and e-mail addresses in a note's text, with the address each opens. Only the
// text is read: nothing is loaded to find or check them.
namespace NoteDataDetector {

struct Match {
    qsizetype start = 0;
    qsizetype length = 0;
    QUrl url;
    bool operator==(const Match&) const = default;
};

QList<Match> detect(const QString& text);

} // namespace NoteDataDetector
