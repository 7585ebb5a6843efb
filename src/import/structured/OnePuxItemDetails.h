/*
 * Holds the decoded details of one item as a read-only value: fromJson fills it, and the public
 * accessors hand out const references into it. Each part is optional, so a caller must test it or
 * supply a default before dereferencing. The references last only as long as the record.
 */
#pragma once

#include "import/structured/OnePuxDocumentAttributes.h"
#include "import/structured/OnePuxItemSection.h"
#include "import/structured/OnePuxLoginField.h"
#include "import/structured/OnePuxPasswordHistory.h"

#include <QList>
#include <QString>
#include <optional>

class JsonObjectReader;

// The "details" of an item: login fields, notes, sections, password history and document.
class OnePuxItemDetails {
public:
    static OnePuxItemDetails fromJson(const JsonObjectReader& in);

    const std::optional<QList<OnePuxLoginField>>& loginFields() const { return m_loginFields; }
    const std::optional<QString>& notesPlain() const { return m_notesPlain; }
    const std::optional<QList<OnePuxItemSection>>& sections() const { return m_sections; }
    const std::optional<QList<OnePuxPasswordHistory>>& passwordHistory() const { return m_passwordHistory; }
    const std::optional<OnePuxDocumentAttributes>& documentAttributes() const { return m_documentAttributes; }

private:
    friend class OnePuxItem; // holds one by value
    // Private, so other code gets a record through fromJson; OnePuxItem needs the friendship
    // because its own default constructor default-constructs its details member.
    OnePuxItemDetails() = default;

    std::optional<QList<OnePuxLoginField>> m_loginFields;
    std::optional<QString> m_notesPlain;
    std::optional<QList<OnePuxItemSection>> m_sections;
    std::optional<QList<OnePuxPasswordHistory>> m_passwordHistory;
    std::optional<OnePuxDocumentAttributes> m_documentAttributes;
};
