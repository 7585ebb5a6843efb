/*
 * Turns XML property list text into a tree of QVariants by recursive descent over a pull parser.
 * read() hands the bytes to a Reader, whose parse() finds the root and reads its one value;
 * readValue() picks a method by tag name and recurses through readDict() and readArray(). A value
 * is read from its start tag up to its matching end tag, so the next call of nextChild() continues
 * with a sibling or the parent's end. The first error stays in m_error, which the callers test
 * after each nested value.
 */
#include "platform/foundation/PropertyList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>

namespace {

// Deeper documents are refused rather than risking the stack on hostile input.
constexpr int kMaxDepth = 512;

class Reader {
public:
    explicit Reader(const QByteArray& xml) : m_xml(xml) {}

    QVariant parse();
    Error error() const { return m_error; }

private:
    QVariant readValue();
    QVariant readDict();
    QVariant readArray();
    QVariant readInteger(const QString& text);
    QVariant readReal(const QString& text);
    QVariant readDate(const QString& text);
    QVariant readData(const QString& text);
    bool readText(QString* text);
    // Moves to the next element start or end inside the current element, skipping
    // whitespace and comments. Returns false (with the error set) on anything else.
    bool nextChild();
    QVariant fail(const QString& reason, int code = PropertyList::ReadError);

    QXmlStreamReader m_xml;
    Error m_error;
    // Number of dict and array elements open around the current position.
    int m_depth = 0;
    // Zero makes fail() report the stream's own position instead.
    qint64 m_line = 0; // where the element being read starts
    qint64 m_column = 0;
};

// Keeps the first error, which is closest to the cause, and returns an invalid QVariant so that
// callers can leave with `return fail(...)`.
QVariant Reader::fail(const QString& reason, int code) {
    if (m_error)
        return {};
    qint64 line = m_line;
    qint64 column = m_column;
    if (m_xml.hasError() || line == 0) {
        line = m_xml.lineNumber();
        column = m_xml.columnNumber();
    }
    m_error =
        Error(PropertyList::ErrorDomain, code,
              QCoreApplication::translate("PropertyList", "The property list could not be read (line %1, column %2).")
                  .arg(line)
                  .arg(column),
              reason, QVariantMap{{QStringLiteral("line"), line}, {QStringLiteral("column"), column}});
    return {};
}

QVariant Reader::parse() {
    while (!m_xml.atEnd() && m_xml.readNext() != QXmlStreamReader::StartElement) {
        if (m_xml.isCharacters() && !m_xml.isWhitespace())
            return fail(QStringLiteral("text before the <plist> element"));
    }
    // Tested before the start element check, or malformed XML would be reported as a missing root.
    if (m_xml.hasError())
        return fail(m_xml.errorString());
    if (!m_xml.isStartElement())
        return fail(QStringLiteral("the document has no <plist> element"));
    if (m_xml.name() != QLatin1String("plist"))
        return fail(QStringLiteral("the root element is <%1>, not <plist>").arg(m_xml.name()));

    // Its validity doubles as the "value seen" mark. This works because a successful readValue()
    // gives a valid QVariant even for an empty string.
    QVariant value;
    for (;;) {
        if (!nextChild())
            return {};
        // readValue() has consumed the end tag of its own element, so an end tag met here is the
        // root's.
        if (m_xml.isEndElement())
            break;
        if (value.isValid())
            return fail(QStringLiteral("<plist> holds more than one value"));
        value = readValue();
        if (m_error)
            return {};
    }
    // Whatever follows the root must still be well-formed.
    while (!m_xml.atEnd())
        m_xml.readNext();
    if (m_xml.hasError())
        return fail(m_xml.errorString());
    if (!value.isValid())
        return fail(QStringLiteral("<plist> holds no value"));
    return value;
}

bool Reader::nextChild() {
    while (!m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::EndElement:
            return true;
        case QXmlStreamReader::Characters:
            if (!m_xml.isWhitespace()) {
                // The recorded position belongs to an earlier element; zero points the error at
                // the stray text.
                m_line = 0;
                fail(QStringLiteral("unexpected text \"%1\"").arg(m_xml.text().trimmed().left(40)));
                return false;
            }
            break;
        default:
            break; // comments, processing instructions
        }
    }
    m_line = 0;
    fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("unexpected end of document"));
    return false;
}

// Leaves the stream on the element's end tag. A child element inside the text raises a stream
// error, so mixed content is refused.
bool Reader::readText(QString* text) {
    *text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_xml.hasError()) {
        m_line = 0;
        fail(m_xml.errorString());
        return false;
    }
    return true;
}

QVariant Reader::readValue() {
    m_line = m_xml.lineNumber();
    m_column = m_xml.columnNumber();
    const QString tag = m_xml.name().toString();
    if (tag == QLatin1String("dict") || tag == QLatin1String("array")) {
        // Checked before counting: 512 nested containers are read, the 513th is refused.
        if (m_depth >= kMaxDepth)
            return fail(QStringLiteral("containers are nested more than %1 deep").arg(kMaxDepth));
        ++m_depth;
        QVariant value = tag == QLatin1String("dict") ? readDict() : readArray();
        --m_depth;
        return value;
    }
    if (tag == QLatin1String("key"))
        return fail(QStringLiteral("<key> outside a <dict>"));

    static const QStringList known = {QStringLiteral("string"), QStringLiteral("integer"), QStringLiteral("real"),
                                      QStringLiteral("true"),   QStringLiteral("false"),   QStringLiteral("date"),
                                      QStringLiteral("data")};
    // Checked before the text is read, so an unknown element gives UnsupportedValue even when it
    // has children.
    if (!known.contains(tag))
        return fail(QStringLiteral("unknown element <%1>").arg(tag), PropertyList::UnsupportedValue);

    const qint64 line = m_line;
    const qint64 column = m_column;
    QString text;
    if (!readText(&text))
        return {};
    m_line = line;
    m_column = column;
    // A string keeps its surrounding whitespace, which is part of the value; the numbers and dates
    // below are trimmed.
    if (tag == QLatin1String("string"))
        return text;
    if (tag == QLatin1String("true") || tag == QLatin1String("false")) {
        if (!text.trimmed().isEmpty())
            return fail(QStringLiteral("<%1> must be empty").arg(tag));
        return tag == QLatin1String("true");
    }
    const QString trimmed = text.trimmed();
    if (tag == QLatin1String("integer"))
        return readInteger(trimmed);
    if (tag == QLatin1String("real"))
        return readReal(trimmed);
    if (tag == QLatin1String("date"))
        return readDate(trimmed);
    return readData(text);
}

// Expects strict pairs of key and value. An empty dict gives an empty map.
QVariant Reader::readDict() {
    QVariantMap map;
    for (;;) {
        if (!nextChild())
            return {};
        if (m_xml.isEndElement())
            return map;
        // Recorded here because readValue() does so only for values, and the errors below should
        // point at the key.
        m_line = m_xml.lineNumber();
        m_column = m_xml.columnNumber();
        if (m_xml.name() != QLatin1String("key"))
            return fail(QStringLiteral("expected <key> in <dict>, found <%1>").arg(m_xml.name()));
        QString key;
        if (!readText(&key))
            return {};
        if (!nextChild())
            return {};
        // The end tag here is the dict's own: it closed right after a key.
        if (m_xml.isEndElement())
            return fail(QStringLiteral("key \"%1\" has no value").arg(key));
        QVariant value = readValue();
        if (m_error)
            return {};
        // A repeated key replaces the earlier value, so the last one wins.
        map.insert(key, value);
    }
}

QVariant Reader::readArray() {
    QVariantList list;
    for (;;) {
        if (!nextChild())
            return {};
        if (m_xml.isEndElement())
            return list;
        QVariant value = readValue();
        if (m_error)
            return {};
        list.append(value);
    }
}

// Takes the text apart as sign and magnitude, so that the whole signed and unsigned 64-bit ranges
// can be read. Anything beyond them is an error, never a clipped number.
QVariant Reader::readInteger(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^([+-]?)(0[xX][0-9a-fA-F]+|[0-9]+)$"));
    const auto match = shape.match(text);
    if (match.hasMatch()) {
        const bool negative = match.captured(1) == QLatin1String("-");
        QString digits = match.captured(2);
        int base = 10;
        // The prefix alone selects the base: "0x1F" gives 31, while "010" stays decimal and gives
        // 10.
        if (digits.size() > 2 && (digits[1] == u'x' || digits[1] == u'X')) {
            digits = digits.mid(2);
            base = 16;
        }
        bool ok = false;
        const qulonglong magnitude = digits.toULongLong(&ok, base);
        constexpr qulonglong maxSigned = qulonglong(std::numeric_limits<qlonglong>::max());
        // 9223372036854775807 is the largest value returned as qlonglong; one more comes back as
        // qulonglong.
        if (ok && !negative && magnitude <= maxSigned)
            return qlonglong(magnitude);
        if (ok && !negative)
            return magnitude; // above the signed range: kept unsigned rather than lost
        // The negative side reaches one further than the positive. Subtracting as unsigned wraps
        // without overflow: for "-5" it gives 2^64 - 5, which converts to -5, and the lowest
        // qlonglong works the same way.
        if (ok && magnitude <= maxSigned + 1)
            return qlonglong(0 - magnitude);
    }
    return fail(QStringLiteral("bad integer \"%1\"").arg(text.left(40)));
}

QVariant Reader::readReal(const QString& text) {
    const QString lower = text.toLower();
    // The special words are matched first because the finiteness test below refuses whatever is
    // not a plain number. So "1e999" is an error and does not turn into infinity.
    if (lower == QLatin1String("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (lower == QLatin1String("inf") || lower == QLatin1String("+inf") || lower == QLatin1String("infinity") ||
        lower == QLatin1String("+infinity"))
        return std::numeric_limits<double>::infinity();
    if (lower == QLatin1String("-inf") || lower == QLatin1String("-infinity"))
        return -std::numeric_limits<double>::infinity();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return fail(QStringLiteral("bad real \"%1\"").arg(text.left(40)));
    return value;
}

QVariant Reader::readDate(const QString& text) {
    static const QRegularExpression shape(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?(Z|[+-]\\d\\d:?\\d\\d)$"));
    // Qt's ISO parser also takes looser forms, such as a date without a time or zone. The shape
    // demands seconds and a zone, and isValid() then refuses a month 13 that fits the shape.
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!shape.match(text).hasMatch() || !date.isValid())
        return fail(QStringLiteral("bad date \"%1\" (expected YYYY-MM-DDTHH:MM:SSZ)").arg(text.left(40)));
    // An offset is folded into the value: 12:00:00+02:00 becomes 10:00:00 UTC, and the original
    // offset is not kept.
    return date.toUTC();
}

QVariant Reader::readData(const QString& text) {
    QByteArray encoded = text.toLatin1();
    // Long data is usually wrapped and indented. The decoding below stops at any foreign
    // character, so the whitespace has to go first.
    encoded.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return fail(QStringLiteral("<data> is not valid Base64"));
    return *decoded;
}

} // namespace

namespace PropertyList {

QVariant read(const QByteArray& xml, Error* error) {
    // Recognised by its leading bytes, so that the caller gets UnsupportedValue and a clear reason
    // where the XML parser would report a syntax error.
    if (xml.startsWith("bplist")) {
        Error::set(error, Error(ErrorDomain, UnsupportedValue,
                                QCoreApplication::translate("PropertyList", "The property list could not be read."),
                                QStringLiteral("binary property lists are not supported")));
        return {};
    }
    Reader reader(xml);
    QVariant value = reader.parse();
    if (reader.error()) {
        Error::set(error, reader.error());
        return {};
    }
    return value;
}

// The added root element shifts positions: columns reported for the first line are 7 higher than
// in the fragment itself.
QVariant readFragment(const QString& fragment, Error* error) {
    return read(QByteArrayLiteral("<plist>") + fragment.toUtf8() + QByteArrayLiteral("</plist>"), error);
}

QVariant readFile(const QString& path, Error* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Error::set(error, Error(ErrorDomain, ReadError,
                                QCoreApplication::translate("PropertyList", "The property list could not be read."),
                                file.errorString(), QVariantMap{{QStringLiteral("path"), path}}));
        return {};
    }
    // A local error lets the path be added before it is passed on, and shows the failure even when
    // the caller gave no `error`.
    Error readError;
    QVariant value = read(file.readAll(), &readError);
    if (readError) {
        readError.setUserInfoValue(QStringLiteral("path"), path);
        Error::set(error, readError);
    }
    return value;
}

} // namespace PropertyList
