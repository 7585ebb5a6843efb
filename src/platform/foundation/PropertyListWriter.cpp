/*
 * Serialises a QVariant tree as an XML property list. writeValue() chooses the element by the
 * variant's stored type and calls itself for the contents of containers, going through writeDict()
 * for maps and hashes. An unsupported value stops the walk at once with a false return, whereas a
 * bad character is noticed only at the end, in checkStream(). Either way the buffer may hold
 * partial output, which write() and writeFragment() drop. writeFile() saves what write() returns.
 */
#include "platform/foundation/PropertyList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// In Base64 characters, so a full line holds 57 bytes of data.
constexpr qsizetype kBase64LineLength = 76;

// Writes one value into a buffer owned by the caller, which must outlive the writer.
class Writer {
public:
    Writer(QByteArray* out, bool formatted) : m_xml(out), m_formatted(formatted) {
        m_xml.setAutoFormatting(formatted);
        m_xml.setAutoFormattingIndent(-1); // one tab per level
    }

    bool writeDocument(const QVariant& value);
    bool writeFragment(const QVariant& value);
    Error error() const { return m_error; }

private:
    bool writeValue(const QVariant& value);
    bool writeDict(const QStringList& keys, const std::function<QVariant(const QString&)>& valueOf);
    void writeText(const QString& tag, const QString& text);
    bool checkStream();
    bool fail(int code, const QString& reason);

    QXmlStreamWriter m_xml;
    bool m_formatted;
    Error m_error;
};

// Keeps the first error and returns false, so that callers can leave with `return fail(...)`.
bool Writer::fail(int code, const QString& reason) {
    if (!m_error)
        m_error = Error(PropertyList::ErrorDomain, code,
                        QCoreApplication::translate("PropertyList", "The property list could not be written."), reason);
    return false;
}

bool Writer::writeDocument(const QVariant& value) {
    m_xml.writeStartDocument();
    m_xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    m_xml.writeStartElement(QStringLiteral("plist"));
    m_xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    if (!writeValue(value))
        return false;
    // Also closes the plist element, which is still open here.
    m_xml.writeEndDocument();
    return checkStream();
}

bool Writer::writeFragment(const QVariant& value) {
    if (!writeValue(value))
        return false;
    m_xml.writeEndDocument(); // closes an empty element still waiting for its "/>"
    return checkStream();
}

// The stream writer drops characters XML cannot hold and flags it; refuse rather than
// write a document that reads back differently.
bool Writer::checkStream() {
    if (m_xml.hasError())
        return fail(PropertyList::WriteError, QStringLiteral("a string holds a character that XML 1.0 cannot hold"));
    return true;
}

// A carriage return would come back as a line feed after XML end-of-line handling, so it
// is written as a character reference.
void Writer::writeText(const QString& tag, const QString& text) {
    if (!text.contains(u'\r')) {
        m_xml.writeTextElement(tag, text);
        return;
    }
    m_xml.writeStartElement(tag);
    // "a\rb" gives the parts "a" and "b" with one reference between them. A return at either end
    // leaves an empty part, which writes nothing itself but still brings its reference.
    const QStringList parts = text.split(u'\r');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            m_xml.writeEntityReference(QStringLiteral("#13"));
        if (!parts[i].isEmpty())
            m_xml.writeCharacters(parts[i]);
    }
    m_xml.writeEndElement();
}

// Writes the entries in the order of `keys` and fetches each value through `valueOf`, which lets
// maps and hashes share this code.
bool Writer::writeDict(const QStringList& keys, const std::function<QVariant(const QString&)>& valueOf) {
    m_xml.writeStartElement(QStringLiteral("dict"));
    for (const QString& key : keys) {
        writeText(QStringLiteral("key"), key);
        if (!writeValue(valueOf(key)))
            return false;
    }
    m_xml.writeEndElement();
    return true;
}

bool Writer::writeValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return writeDict(map.keys(), [&map](const QString& key) { return map.value(key); });
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        QStringList keys = hash.keys();
        // A hash has no stable order of its own; sorting gives equal hashes the same output, in
        // line with the sorted keys of a map.
        std::sort(keys.begin(), keys.end());
        return writeDict(keys, [&hash](const QString& key) { return hash.value(key); });
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        m_xml.writeStartElement(QStringLiteral("array"));
        // toList() also converts a QStringList, so its items pass through writeValue() as strings.
        for (const QVariant& item : value.toList()) {
            if (!writeValue(item))
                return false;
        }
        m_xml.writeEndElement();
        return true;
    }
    case QMetaType::QString:
        writeText(QStringLiteral("string"), value.toString());
        return true;
    case QMetaType::Bool:
        m_xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        m_xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        return true;
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Kept apart from the signed types because toLongLong() cannot hold values above
        // 9223372036854775807. The reader returns those as qulonglong.
        m_xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toULongLong()));
        return true;
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        QString text;
        // These spellings are among the words that readReal() accepts, so the special values
        // survive a round trip.
        if (std::isnan(d))
            text = QStringLiteral("nan");
        else if (std::isinf(d))
            text = d > 0 ? QStringLiteral("+infinity") : QStringLiteral("-infinity");
        else
            text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        m_xml.writeTextElement(QStringLiteral("real"), text);
        return true;
    }
    case QMetaType::QDateTime: {
        // In UTC the ISO text ends in "Z", which satisfies the reader's demand for a zone.
        const QDateTime date = value.toDateTime().toUTC();
        if (!date.isValid())
            return fail(PropertyList::UnsupportedValue, QStringLiteral("an invalid date cannot be stored"));
        // Whole seconds as usual; milliseconds only when there are some, so nothing is lost.
        const auto format = date.time().msec() ? Qt::ISODateWithMs : Qt::ISODate;
        m_xml.writeTextElement(QStringLiteral("date"), date.toString(format));
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray encoded = value.toByteArray().toBase64();
        // Text of up to 76 characters stays on the tag's line, and a fragment is never wrapped, as
        // it has to remain a single line.
        if (!m_formatted || encoded.size() <= kBase64LineLength) {
            m_xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(encoded));
            return true;
        }
        // 100 bytes encode to 136 characters, which gives lines of 76 and 60; mid() cuts the last
        // one short. The reader strips these line breaks again.
        QString text;
        for (qsizetype at = 0; at < encoded.size(); at += kBase64LineLength)
            text += u'\n' + QString::fromLatin1(encoded.mid(at, kBase64LineLength));
        m_xml.writeTextElement(QStringLiteral("data"), text + u'\n');
        return true;
    }
    default:
        break;
    }
    // An invalid QVariant is refused, not skipped, so a single one deep inside a dict or array
    // fails the whole write.
    if (!value.isValid())
        return fail(PropertyList::UnsupportedValue, QStringLiteral("an empty value cannot be stored"));
    return fail(PropertyList::UnsupportedValue,
                QStringLiteral("values of type %1 cannot be stored").arg(QString::fromLatin1(value.typeName())));
}

} // namespace

namespace PropertyList {

QByteArray write(const QVariant& value, Error* error) {
    QByteArray out;
    // True asks for tab indentation and wrapped data; writeFragment() passes false to stay on one
    // line.
    Writer writer(&out, true);
    if (!writer.writeDocument(value)) {
        Error::set(error, writer.error());
        return {};
    }
    return out;
}

QString writeFragment(const QVariant& value, Error* error) {
    QByteArray out;
    Writer writer(&out, false);
    if (!writer.writeFragment(value)) {
        Error::set(error, writer.error());
        return {};
    }
    // Trims only around the element. Whitespace belonging to a string lies between its tags and is
    // kept.
    return QString::fromUtf8(out).trimmed();
}

bool writeFile(const QString& path, const QVariant& value, Error* error) {
    Error writeError;
    // The value is serialised completely before the file is opened, so one that cannot be stored
    // leaves the disk untouched.
    const QByteArray xml = write(value, &writeError);
    if (writeError) {
        writeError.setUserInfoValue(QStringLiteral("path"), path);
        return Error::set(error, writeError);
    }
    QSaveFile file(path);
    // The order matters: commit() is reached only after every byte was accepted. If an earlier
    // step fails, QSaveFile discards its temporary file and an existing file at `path` keeps its
    // contents.
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size() || !file.commit()) {
        return Error::set(error,
                          Error(ErrorDomain, WriteError,
                                QCoreApplication::translate("PropertyList", "The property list could not be written."),
                                file.errorString(), QVariantMap{{QStringLiteral("path"), path}}));
    }
    return true;
}

} // namespace PropertyList
