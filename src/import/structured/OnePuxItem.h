#pragma once

#include "import/structured/OnePuxItemDetails.h"
#include "import/structured/OnePuxItemOverview.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class JsonObjectReader;

// One item of a vault. "categoryUuid" is the category code ("001" and so on, see
// OnePuxItemCategory); any string is accepted here.
class OnePuxItem {
public:
    static OnePuxItem fromJson(const JsonObjectReader& in);

    const QString& uuid() const { return m_uuid; }
    qint64 createdAt() const { return m_createdAt; }
    qint64 updatedAt() const { return m_updatedAt; }
    const QString& state() const { return m_state; }
    const QString& categoryUuid() const { return m_categoryUuid; }
    const OnePuxItemOverview& overview() const { return m_overview; }
    const OnePuxItemDetails& details() const { return m_details; }

    // True exactly when "favIndex" is present and greater than 0.
    bool isFavorite() const { return m_favIndex.value_or(0) > 0; }

private:
    OnePuxItem() = default;

    QString m_uuid;
    std::optional<qint64> m_favIndex;
    qint64 m_createdAt = 0;
    qint64 m_updatedAt = 0;
    QString m_state;
    QString m_categoryUuid;
    OnePuxItemOverview m_overview;
    OnePuxItemDetails m_details;
};
