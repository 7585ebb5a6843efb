#pragma once

#include "import/structured/JsonValue.h"
#include "import/structured/TextDictionary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <type_traits>

class JsonObjectReader;

// One JSON value of a file being decoded, with its place in the file for error messages.
// Every read checks the value's type and throws JsonDecodingFailure when it does not fit; the
// place is built only then, from the chain of readers above this one (which outlive it).
class JsonValueReader {
public:
    // The root value of a file. The value (like the key below) must outlive the reader.
    explicit JsonValueReader(const JsonValue& value) : m_value(&value) {}
    // A member of an object (`key`) or an element of an array (`index`) under `parent`.
    JsonValueReader(const JsonValue& value, const JsonValueReader* parent, QStringView key)
        : m_value(&value), m_parent(parent), m_key(key) {}
    JsonValueReader(const JsonValue& value, const JsonValueReader* parent, qsizetype index)
        : m_value(&value), m_parent(parent), m_index(index) {}

    const JsonValue& value() const { return *m_value; }
    // Absent or null.
    bool isNull() const { return m_value->isNull() || m_value->isUndefined(); }

    QString string() const;
    // A JSON number whose text is exactly a whole number within the signed 64-bit range (12,
    // 12.0, 1.2e1); a fraction, or a number beyond that range, is a type mismatch.
    qint64 integer() const;
    double number() const;
    bool boolean() const;
    JsonObjectReader object() const;
    // An object whose every value is a string.
    TextDictionary textDictionary() const;
    QStringList strings() const;
    QList<TextDictionary> textDictionaries() const;

    // A model record: T::fromJson of this object (defined in JsonObjectReader.h).
    template <class T> T record() const;
    template <class T> QList<T> records() const {
        return array([](const JsonValueReader& element) { return element.record<T>(); });
    }

    // An array whose every element decodes with `element` (a callable or a member of this class).
    template <class F> auto array(F element) const {
        using T = std::invoke_result_t<F, const JsonValueReader&>;
        const JsonArray& elements = arrayValue();
        QList<T> decoded;
        decoded.reserve(elements.size());
        for (qsizetype i = 0; i < elements.size(); ++i)
            decoded.append(std::invoke(element, JsonValueReader(elements.at(i), this, i)));
        return decoded;
    }

    // Where this value stands in the file: "accounts[0].vaults[2].attrs", empty for the root.
    QString path() const;
    [[noreturn]] void failTypeMismatch(const QString& expected) const;

private:
    const JsonArray& arrayValue() const;

    const JsonValue* m_value;
    const JsonValueReader* m_parent = nullptr;
    QStringView m_key;
    qsizetype m_index = -1;
};
