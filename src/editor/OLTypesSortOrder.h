#pragma once

#include "platform/datamodel/DMType.h"
#include "util/OLPreferenceKeys.h"

#include <QList>
#include <QString>

// The order of the labels in the labels sheet and in the entry editor's label list: one
// sort key, "name" (compared without regard to case) or "frequency" (the usage count).
struct OLTypesSortOrder {
    static inline const QString NameKey = QStringLiteral("name");
    static inline const QString FrequencyKey = QStringLiteral("frequency");
    // Non-zero sorts by usage, most used first; 0 or absent by name.

    QString key = NameKey;
    bool ascending = true;

    bool operator==(const OLTypesSortOrder&) const = default;

    // The order the preference value asks for.
    static OLTypesSortOrder forPreference(int preference);
    // The order of the stored preference.
    static OLTypesSortOrder fromPreferences();
    // `types` in this order; ties keep their order.
    QList<DMTypePtr> arranged(QList<DMTypePtr> types) const;
};
