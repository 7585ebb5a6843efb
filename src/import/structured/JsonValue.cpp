/*
 * Builds each kind of value by setting its type and the payload that belongs to it. The accessors
 * do not check the type: a wrong one yields the default payload, so callers test `type` first.
 * Array and object contents are shared and immutable, so copying a value does not copy its
 * children.
 */
#include "import/structured/JsonValue.h"

namespace {
// Fallbacks for the accessors that return references, which need an object that outlives the call.
const JsonValue undefinedValue;
const JsonArray emptyArray;
const JsonObject emptyObject;
} // namespace

JsonValue JsonValue::null() {
    JsonValue value;
    value.m_type = Type::null;
    return value;
}

JsonValue JsonValue::boolean(bool flag) {
    JsonValue value;
    value.m_type = Type::boolean;
    value.m_bool = flag;
    return value;
}

JsonValue JsonValue::number(double number, bool exactInteger, qint64 integer) {
    JsonValue value;
    value.m_type = Type::number;
    value.m_double = number;
    value.m_exactInteger = exactInteger;
    value.m_integer = exactInteger ? integer : 0;
    return value;
}

JsonValue JsonValue::string(QString text) {
    JsonValue value;
    value.m_type = Type::string;
    value.m_string = std::move(text);
    return value;
}

JsonValue JsonValue::array(JsonArray elements) {
    JsonValue value;
    value.m_type = Type::array;
    value.m_array = std::make_shared<const JsonArray>(std::move(elements));
    return value;
}

JsonValue JsonValue::object(JsonObject members) {
    JsonValue value;
    value.m_type = Type::object;
    value.m_object = std::make_shared<const JsonObject>(std::move(members));
    return value;
}

const JsonArray& JsonValue::toArray() const {
    return m_array ? *m_array : emptyArray;
}

const JsonObject& JsonValue::toObject() const {
    return m_object ? *m_object : emptyObject;
}

const JsonValue& JsonValue::member(QStringView key) const {
    const JsonObject& members = toObject();
    // Searches from the end, so the last of two equal keys is found even in a list that was not
    // built by the parser.
    for (auto it = members.crbegin(); it != members.crend(); ++it) {
        if (it->first == key)
            return it->second;
    }
    return undefinedValue;
}
