/*
 * Holds one decoded section field with its title, id, value and flags, read-only once fromJson has
 * filled it. The kind of the field is not stored here: it comes from value().valueType(), on which
 * the entry mapping switches. For string and concealed values the mapping also consults the
 * identifier.
 */
#pragma once

#include "import/structured/OnePuxSectionFieldValue.h"
#include "import/structured/TextDictionary.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class JsonObjectReader;

// One typed field of an item section (an element of a section's "fields").
class OnePuxSectionField {
public:
    static OnePuxSectionField fromJson(const JsonObjectReader& in);

    const QString& title() const { return m_title; }
    const QString& identifier() const { return m_identifier; }
    const OnePuxSectionFieldValue& value() const { return m_value; }
    const std::optional<qint64>& indexAtSource() const { return m_indexAtSource; }
    bool guarded() const { return m_guarded; }
    bool multiline() const { return m_multiline; }
    bool dontGenerate() const { return m_dontGenerate; }
    const std::optional<TextDictionary>& inputTraits() const { return m_inputTraits; }

private:
    OnePuxSectionField() = default;

    QString m_title;
    QString m_identifier;
    OnePuxSectionFieldValue m_value;
    std::optional<qint64> m_indexAtSource;
    // These defaults last only until fromJson assigns the three flags, which it reads as required.
    bool m_guarded = false;
    bool m_multiline = false;
    bool m_dontGenerate = false;
    std::optional<TextDictionary> m_inputTraits;
};
