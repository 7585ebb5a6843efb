/*
 * Holds the decoded overview of one item as a read-only value, filled by fromJson and read through
 * const accessors. Title and subtitle are plain strings; the other members are optional and must
 * be tested or given a default before use.
 */
#pragma once

#include "import/structured/OnePuxItemOverviewURL.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

class JsonObjectReader;

// The "overview" of an item: its title, subtitle, web addresses and tags.
class OnePuxItemOverview {
public:
    static OnePuxItemOverview fromJson(const JsonObjectReader& in);

    const QString& subtitle() const { return m_subtitle; }
    const QString& title() const { return m_title; }
    const std::optional<QString>& url() const { return m_url; }
    const std::optional<QList<OnePuxItemOverviewURL>>& urls() const { return m_urls; }
    const std::optional<qint64>& ps() const { return m_ps; }
    const std::optional<double>& pbe() const { return m_pbe; }
    const std::optional<bool>& pgrng() const { return m_pgrng; }
    const std::optional<QStringList>& tags() const { return m_tags; }

private:
    friend class OnePuxItem; // holds one by value
    // Private, so outside code cannot create a blank overview; OnePuxItem is a friend because its
    // default constructor has to construct this member.
    OnePuxItemOverview() = default;

    QString m_subtitle;
    QString m_title;
    std::optional<QString> m_url;
    std::optional<QList<OnePuxItemOverviewURL>> m_urls;
    std::optional<qint64> m_ps;
    std::optional<double> m_pbe;
    std::optional<bool> m_pgrng;
    std::optional<QStringList> m_tags;
};
