/*
 * Text of six or more characters is split in mode 1; shorter text comes back unchanged.
 */
#include "editor/MVStringDisplayFormatter.h"

QString MVStringDisplayFormatter::stringForObjectValue(const QString& text) const {
    if (m_mode != OneTimeCode || text.size() < 6)
        return text;
    // Rounding up gives an odd length's extra character to the first group: 7 splits into 4 and 3.
    const int firstGroup = (text.size() + 1) / 2;
    return text.left(firstGroup) + QLatin1Char(' ') + text.mid(firstGroup);
}
