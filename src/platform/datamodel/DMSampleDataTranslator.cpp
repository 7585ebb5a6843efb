/*
 * Walks SQL text once from left to right, tracking whether the position is in plain code, a string
 * literal, a quoted identifier or a comment. Marked phrases are replaced in code and in literals,
 * and the rest is copied through. The state decides how the translation is quoted, so it has to be
 * right at every mark. One overload supplies Qt's translator to the other, which does the
 * scanning.
 */
#include "platform/datamodel/DMSampleDataTranslator.h"

#include <QCoreApplication>

namespace {
enum class State { Code, Literal, Identifier, LineComment, BlockComment };

const QString kMark = QStringLiteral("###");
} // namespace

QString DMSampleDataTranslator::quotedLiteral(const QString& text) {
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

QString DMSampleDataTranslator::translate(const QString& sql) {
    return translate(sql, [](const QString& phrase) {
        const QByteArray source = phrase.toUtf8();
        return QCoreApplication::translate("KeyloftInitialData", source.constData());
    });
}

QString DMSampleDataTranslator::translate(const QString& sql, const Translator& translator) {
    QString out;
    out.reserve(sql.size());
    State state = State::Code;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const bool marksCount = state == State::Code || state == State::Literal;
        if (marksCount && QStringView(sql).mid(i, 3) == kMark) {
            const qsizetype close = sql.indexOf(kMark, i + 3);
            if (close < 0) {
                out += sql.mid(i);
                break;
            }
            // For "VALUES (###Bank###)" i is 8 and close is 15, so the phrase is the 4 characters
            // from 11 and the scan resumes at 18.
            QString phrase = sql.mid(i + 3, close - i - 3);
            if (state == State::Literal) {
                // Inside a literal the phrase is still SQL-escaped: it''s must reach the
                // translator as it's to match its source text.
                phrase.replace(QStringLiteral("''"), QStringLiteral("'"));
                QString translated = translator(phrase);
                translated.replace(u'\'', QStringLiteral("''"));
                out += translated;
            } else {
                out += quotedLiteral(translator(phrase));
            }
            i = close + 3;
            continue;
        }
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        out += c;
        ++i;
        switch (state) {
        case State::Code:
            if (c == u'\'')
                state = State::Literal;
            else if (c == u'"')
                state = State::Identifier;
            else if (c == u'-' && next == u'-') {
                state = State::LineComment;
                out += next;
                ++i;
            } else if (c == u'/' && next == u'*') {
                state = State::BlockComment;
                out += next;
                ++i;
            }
            break;
        case State::Literal:
            if (c == u'\'') {
                if (next == u'\'') {
                    out += next;
                    ++i;
                } else {
                    state = State::Code;
                }
            }
            break;
        case State::Identifier:
            // A doubled "" needs no case of its own: the first closes the identifier and the
            // second reopens it at once.
            if (c == u'"')
                state = State::Code;
            break;
        case State::LineComment:
            if (c == u'\n')
                state = State::Code;
            break;
        case State::BlockComment:
            if (c == u'*' && next == u'/') {
                out += next;
                ++i;
                state = State::Code;
            }
            break;
        }
    }
    return out;
}
