#pragma once

#include "import/structured/JsonValue.h"

#include <QByteArray>
#include <QString>

// A strict JSON reader (RFC 8259) over UTF-8 text. It exists beside QJsonDocument because that
// one turns every whole-valued double into an integer, so "12.5e1" and "-9223372036854775809"
// could not be told from the integers 125 and the smallest 64-bit value; here a number keeps
// whether its text is exactly an integer. Nesting deeper than maxDepth, invalid UTF-8, unpaired
// surrogate escapes and numbers beyond the range of a double are errors.
class JsonParser {
public:
    static constexpr int maxDepth = 512;

    struct Failure {
        QString message;
        qsizetype offset = 0; // in UTF-16 code units of the decoded text
    };

    // The document's root value, or undefined with `failure` filled.
    static JsonValue parse(const QByteArray& utf8, Failure* failure);

private:
    explicit JsonParser(QString text) : m_text(std::move(text)) {}

    JsonValue value(int depth);
    JsonValue objectValue(int depth);
    JsonValue arrayValue(int depth);
    JsonValue numberValue();
    QString stringValue();
    void literal(QStringView word);
    void skipSpace();
    QChar peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : QChar(); }
    bool atEnd() const { return m_pos >= m_text.size(); }
    [[noreturn]] void fail(const QString& message) const;

    QString m_text;
    qsizetype m_pos = 0;
};
