/*
 * Turns a sort preference into a key and direction and returns a sorted copy of a label list, by
 * usage count or by name with locale-aware comparison.
 */
#include "editor/OLTypesSortOrder.h"

#include "platform/foundation/UserDefaults.h"

#include <QCollator>

#include <algorithm>

OLTypesSortOrder OLTypesSortOrder::forPreference(int preference) {
    return preference != 0 ? OLTypesSortOrder{FrequencyKey, false} : OLTypesSortOrder{NameKey, true};
}

OLTypesSortOrder OLTypesSortOrder::fromPreferences() {
    return forPreference(int(UserDefaults::standard().integerForKey(OLCustomizeLabelsSortKey)));
}

QList<DMTypePtr> OLTypesSortOrder::arranged(QList<DMTypePtr> types) const {
    if (key == FrequencyKey) {
        // Descending order flips the comparison instead of reversing the result, so ties keep
        // their incoming order: counts 2, 5, 5 become 5, 5, 2 with the two fives in their former
        // sequence.
        std::stable_sort(types.begin(), types.end(), [this](const DMTypePtr& a, const DMTypePtr& b) {
            return ascending ? a->frequency() < b->frequency() : a->frequency() > b->frequency();
        });
        return types;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(types.begin(), types.end(), [this, &collator](const DMTypePtr& a, const DMTypePtr& b) {
        const int order = collator.compare(a->name(), b->name());
        return ascending ? order < 0 : order > 0;
    });
    return types;
}
