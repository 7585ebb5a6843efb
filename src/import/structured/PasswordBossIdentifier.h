#pragma once

#include "import/structured/TextDictionary.h"

#include <QStringList>

#include <optional>

class JsonObjectReader;

// The "identifiers" of a Password Boss item: field names and values, whose keys are not fixed.
// A key's value is a string, null (nothing), or an array of objects of strings whose pairs are
// merged in; a key that holds a string keeps it, and among merged pairs the first one wins.
class PasswordBossIdentifier {
public:
    static PasswordBossIdentifier fromJson(const JsonObjectReader& in);

    const TextDictionary& identifiersDict() const { return m_identifiersDict; }
    // The value stored under exactly `key`, or none.
    std::optional<QString> objectForKey(const QString& key) const;
    // Every key; callers sort them when order matters.
    QStringList allKeys() const { return m_identifiersDict.keys(); }

private:
    PasswordBossIdentifier() = default;

    TextDictionary m_identifiersDict;
};
