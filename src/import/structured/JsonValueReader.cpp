/*
 * Converts single JSON values to C++ types and reports any that do not fit. Each read tests the
 * type before touching the payload, because JsonValue itself would silently return a default.
 * Readers form a chain through `m_parent`: objects and arrays hand `this` to the readers of their
 * children, and `path` walks the chain back up when an error needs a position.
 */
#include "import/structured/JsonDecodingError.h"
#include "import/structured/JsonObjectReader.h"

#include <QCoreApplication>

namespace {
QString kindOf(const JsonValue& value) {
    switch (value.type()) {
    case JsonValue::Type::null:
        return QStringLiteral("null");
    case JsonValue::Type::boolean:
        return QStringLiteral("a boolean");
    case JsonValue::Type::number:
        return QStringLiteral("a number");
    case JsonValue::Type::string:
        return QStringLiteral("a string");
    case JsonValue::Type::array:
        return QStringLiteral("an array");
    case JsonValue::Type::object:
        return QStringLiteral("an object");
    case JsonValue::Type::undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// The root's path is empty, which would leave a gap in the message.
QString describe(const QString& path) {
    return path.isEmpty() ? QStringLiteral("the root") : path;
}
} // namespace

QString JsonValueReader::string() const {
    if (m_value->type() != JsonValue::Type::string)
        failTypeMismatch(QStringLiteral("a string"));
    return m_value->toString();
}

qint64 JsonValueReader::integer() const {
    if (m_value->type() != JsonValue::Type::number)
        failTypeMismatch(QStringLiteral("an integer"));
    // The type is right here but the value is not, so "expected an integer, found a number" would
    // not explain it; hence a message of its own.
    if (!m_value->isExactInteger())
        throw JsonDecodingFailure(
            JsonDecodingErrorCode::typeMismatch, path(),
            QCoreApplication::translate("JsonDecoding",
                                        "Expected an integer at %1, found a number that is not a whole number "
                                        "within the signed 64-bit range.")
                .arg(describe(path())));
    return m_value->toInteger();
}

double JsonValueReader::number() const {
    if (m_value->type() != JsonValue::Type::number)
        failTypeMismatch(QStringLiteral("a number"));
    return m_value->toDouble();
}

bool JsonValueReader::boolean() const {
    if (m_value->type() != JsonValue::Type::boolean)
        failTypeMismatch(QStringLiteral("a boolean"));
    return m_value->toBool();
}

// The result points to this reader and to its value, so it must not outlive either.
JsonObjectReader JsonValueReader::object() const {
    if (m_value->type() != JsonValue::Type::object)
        failTypeMismatch(QStringLiteral("an object"));
    return JsonObjectReader(*m_value, this);
}

TextDictionary JsonValueReader::textDictionary() const {
    const JsonObjectReader reader = object();
    TextDictionary dictionary;
    // The temporary reader gives each value its key, so that a value that is not a string is
    // reported with its full path.
    for (const auto& [key, value] : reader.members())
        dictionary.insert(key, JsonValueReader(value, this, key).string());
    return dictionary;
}

QStringList JsonValueReader::strings() const {
    return array(&JsonValueReader::string);
}

QList<TextDictionary> JsonValueReader::textDictionaries() const {
    return array(&JsonValueReader::textDictionary);
}

const JsonArray& JsonValueReader::arrayValue() const {
    if (m_value->type() != JsonValue::Type::array)
        failTypeMismatch(QStringLiteral("an array"));
    return m_value->toArray();
}

// Collects the readers from this one up to the root, then writes them from the top down. The root
// is left out because it has no parent. Index 0 under key "accounts", then key "name", gives
// "accounts[0].name".
QString JsonValueReader::path() const {
    QList<const JsonValueReader*> chain;
    for (const JsonValueReader* node = this; node && node->m_parent; node = node->m_parent)
        chain.prepend(node);
    QString text;
    for (const JsonValueReader* node : chain) {
        // Members keep the default index of -1, so 0 or more marks an array element.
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
    // The three texts go in through one `arg` call, so a key that contains "%3" is not itself
    // replaced.
    throw JsonDecodingFailure(JsonDecodingErrorCode::typeMismatch, path(),
                              QCoreApplication::translate("JsonDecoding", "Expected %1 at %2, found %3.")
                                  .arg(expected, describe(path()), kindOf(*m_value)));
}
