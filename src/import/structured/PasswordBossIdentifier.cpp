/*
 * Flattens an item's identifiers into one text dictionary and looks values up in it by exact key.
 */
#include "import/structured/PasswordBossIdentifier.h"

#include "import/structured/JsonObjectReader.h"

PasswordBossIdentifier PasswordBossIdentifier::fromJson(const JsonObjectReader& in) {
    PasswordBossIdentifier record;
    TextDictionary& dictionary = record.m_identifiersDict;
    for (const auto& [key, member] : in.members()) {
        const JsonValueReader value = in.member(key);
        // A direct string overwrites a merged pair, while a merged pair gives way to any present
        // key. So {"a": [{"b": "1"}], "b": "2"} stores "2" under "b", whichever member is visited
        // first.
        if (member.type() == JsonValue::Type::string) {
            dictionary.insert(key, value.string());
            continue;
        }
        if (value.isNull())
            continue;
        for (const TextDictionary& merged : value.textDictionaries()) {
            for (auto pair = merged.begin(); pair != merged.end(); ++pair) {
                if (!dictionary.contains(pair.key()))
                    dictionary.insert(pair.key(), pair.value());
            }
        }
    }
    return record;
}

// Keeps a missing key (none) apart from a key stored with an empty text.
std::optional<QString> PasswordBossIdentifier::objectForKey(const QString& key) const {
    const auto it = m_identifiersDict.constFind(key);
    if (it == m_identifiersDict.constEnd())
        return std::nullopt;
    return *it;
}
