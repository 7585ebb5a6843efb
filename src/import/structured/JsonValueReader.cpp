#include "JsonDecodingError.h"
#include "JsonObjectReader.h"

#include <QCborValue>
#include <QCoreApplication>
#include <QJsonArray>

namespace {
QString kindOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

QString describe(const QString& path) {
    return path.isEmpty() ? QStringLiteral("the root") : path;
}
} // namespace

JsonValueReader::JsonValueReader(QJsonValue value) : m_value(std::move(value)) {}

JsonValueReader::JsonValueReader(QJsonValue value, const JsonValueReader* parent, QStringView key)
    : m_value(std::move(value)), m_parent(parent), m_key(key) {}

JsonValueReader::JsonValueReader(QJsonValue value, const JsonValueReader* parent, qsizetype index)
    : m_value(std::move(value)), m_parent(parent), m_index(index) {}

QString JsonValueReader::string() const {
    if (!m_value.isString())
        failTypeMismatch(QStringLiteral("a string"));
    return m_value.toString();
}

qint64 JsonValueReader::integer() const {
    if (!m_value.isDouble())
        failTypeMismatch(QStringLiteral("an integer"));
    // The reader keeps a number that does not fit 64 bits as a double; a double converts to an
    // integer only when it is whole and within range.
    const QCborValue number = QCborValue::fromJsonValue(m_value);
    if (!number.isInteger())
        throw JsonDecodingFailure(
            JsonDecodingErrorCode::typeMismatch, path(),
            QCoreApplication::translate("JsonDecoding",
                                        "Expected an integer at %1, found a number that is not a whole number "
                                        "within the signed 64-bit range.")
                .arg(describe(path())));
    return number.toInteger();
}

double JsonValueReader::number() const {
    if (!m_value.isDouble())
        failTypeMismatch(QStringLiteral("a number"));
    return m_value.toDouble();
}

bool JsonValueReader::boolean() const {
    if (!m_value.isBool())
        failTypeMismatch(QStringLiteral("a boolean"));
    return m_value.toBool();
}

JsonObjectReader JsonValueReader::object() const {
    if (!m_value.isObject())
        failTypeMismatch(QStringLiteral("an object"));
    return JsonObjectReader(m_value.toObject(), this);
}

TextDictionary JsonValueReader::textDictionary() const {
    const JsonObjectReader reader = object();
    TextDictionary dictionary;
    for (auto it = reader.object().begin(); it != reader.object().end(); ++it) {
        const QString key = it.key();
        dictionary.insert(key, reader.member(key).string());
    }
    return dictionary;
}

QStringList JsonValueReader::strings() const {
    return array(&JsonValueReader::string);
}

QList<TextDictionary> JsonValueReader::textDictionaries() const {
    return array(&JsonValueReader::textDictionary);
}

QJsonArray JsonValueReader::arrayValue() const {
    if (!m_value.isArray())
        failTypeMismatch(QStringLiteral("an array"));
    return m_value.toArray();
}

QString JsonValueReader::path() const {
    QList<const JsonValueReader*> chain;
    for (const JsonValueReader* node = this; node && node->m_parent; node = node->m_parent)
        chain.prepend(node);
    QString text;
    for (const JsonValueReader* node : chain) {
        if (node->m_index >= 0) {
            text += QLatin1Char('[') + QString::number(node->m_index) + QLatin1Char(']');
        } else {
            if (!text.isEmpty())
                text += QLatin1Char('.');
            text += node->m_key;
        }
    }
    return text;
}

void JsonValueReader::failTypeMismatch(const QString& expected) const {
    throw JsonDecodingFailure(JsonDecodingErrorCode::typeMismatch, path(),
                              QCoreApplication::translate("JsonDecoding", "Expected %1 at %2, found %3.")
                                  .arg(expected, describe(path()), kindOf(m_value)));
}
