/*
 * Holds one decoded section, filled by fromJson and read through const accessors. The fields are a
 * plain list, empty when the section has none, whereas the name may be absent.
 */
#pragma once

#include "import/structured/OnePuxSectionField.h"

#include <QList>
#include <QString>
#include <optional>

class JsonObjectReader;

// One section of an item's details, with its typed fields.
class OnePuxItemSection {
public:
    static OnePuxItemSection fromJson(const JsonObjectReader& in);

    const QString& title() const { return m_title; }
    const std::optional<QString>& name() const { return m_name; }
    const QList<OnePuxSectionField>& fields() const { return m_fields; }

private:
    OnePuxItemSection() = default;

    QString m_title;
    std::optional<QString> m_name;
    QList<OnePuxSectionField> m_fields;
};
