#pragma once

#include <QString>
#include <optional>

class JsonObjectReader;

// One web address of an item overview (an element of "urls").
class OnePuxItemOverviewURL {
public:
    static OnePuxItemOverviewURL fromJson(const JsonObjectReader& in);

    const std::optional<QString>& label() const { return m_label; }
    const QString& url() const { return m_url; }

private:
    OnePuxItemOverviewURL() = default;

    std::optional<QString> m_label;
    QString m_url;
};
