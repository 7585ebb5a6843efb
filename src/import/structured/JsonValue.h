#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <utility>

class JsonValue;
using JsonArray = QList<JsonValue>;
// An object's members in file order; a key given twice keeps its last value.
using JsonObject = QList<std::pair<QString, JsonValue>>;

// One value of a parsed JSON document. Numbers keep what their text said: every number has its
// double value, and a number whose text is exactly a whole number within the signed 64-bit range
// also has that integer (so 12.0 and 1e3 do, 1.5 and 9223372036854775808 do not).
class JsonValue {
public:
    enum class Type { undefined, null, boolean, number, string, array, object };

    JsonValue() = default; // undefined: a member that is not there
    static JsonValue null();
    static JsonValue boolean(bool value);
    static JsonValue number(double value, bool exactInteger, qint64 integer);
    static JsonValue string(QString value);
    static JsonValue array(JsonArray elements);
    static JsonValue object(JsonObject members);

    Type type() const { return m_type; }
    bool isUndefined() const { return m_type == Type::undefined; }
    bool isNull() const { return m_type == Type::null; }

    bool toBool() const { return m_bool; }
    double toDouble() const { return m_double; }
    bool isExactInteger() const { return m_exactInteger; }
    qint64 toInteger() const { return m_integer; }
    const QString& toString() const { return m_string; }
    const JsonArray& toArray() const;
    const JsonObject& toObject() const;

    // The value of `key` in an object (the last one when the key is there twice); undefined when
    // absent or when this is not an object.
    const JsonValue& member(QStringView key) const;

private:
    Type m_type = Type::undefined;
    bool m_bool = false;
    bool m_exactInteger = false;
    double m_double = 0;
    qint64 m_integer = 0;
    QString m_string;
    std::shared_ptr<const JsonArray> m_array;
    std::shared_ptr<const JsonObject> m_object;
};
