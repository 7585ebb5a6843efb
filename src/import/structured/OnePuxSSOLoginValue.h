#pragma once

#include "import/structured/TextDictionary.h"

#include <QString>
#include <optional>

class JsonObjectReader;

// The "ssoLogin" kind of a section field value: the sign-in provider and its item.
class OnePuxSSOLoginValue {
public:
    static OnePuxSSOLoginValue fromJson(const JsonObjectReader& in);

    const QString& provider() const { return m_provider; }
    const std::optional<TextDictionary>& item() const { return m_item; }

private:
    OnePuxSSOLoginValue() = default;

    QString m_provider;
    std::optional<TextDictionary> m_item;
};
