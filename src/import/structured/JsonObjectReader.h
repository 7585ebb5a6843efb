#pragma once

#include "import/structured/JsonValueReader.h"

#include <optional>

// A JSON object being decoded into a model record. Keys are matched exactly; keys that the
// record does not ask for are ignored.
class JsonObjectReader {
public:
    JsonObjectReader(const JsonValue& object, const JsonValueReader* owner) : m_object(&object), m_owner(owner) {}

    // The members in file order, for records whose keys are not fixed.
    const JsonObject& members() const { return m_object->toObject(); }

    // The value of a key that must be present and not null; throws otherwise.
    JsonValueReader required(QStringView key) const;
    // The value of `key` as it stands, present or not.
    JsonValueReader member(QStringView key) const { return JsonValueReader(m_object->member(key), m_owner, key); }

    // None when the key is absent or null; otherwise `read` decodes the value and throws when
    // it does not fit.
    template <class F>
    auto optional(QStringView key, F read) const -> std::optional<std::invoke_result_t<F, const JsonValueReader&>> {
        const JsonValueReader value = member(key);
        if (value.isNull())
            return std::nullopt;
        return std::invoke(read, value);
    }

private:
    const JsonValue* m_object;
    const JsonValueReader* m_owner;
};

template <class T> T JsonValueReader::record() const {
    return T::fromJson(object());
}
