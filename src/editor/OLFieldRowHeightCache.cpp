/*
 * Computes row heights from a measurement the caller supplies and keeps them by field key. A
 * height stays until it is stored again or cleared, since nothing here notices that a field's
 * value has changed.
 */
#include "editor/OLFieldRowHeightCache.h"

#include "platform/datamodel/DMField.h"

#include <algorithm>

std::optional<double> OLFieldRowHeightCache::cachedHeight(const DMField* field) const {
    if (!field)
        return std::nullopt;
    const auto it = m_heights.constFind(field->key());
    if (it == m_heights.constEnd())
        return std::nullopt;
    return *it;
}

double OLFieldRowHeightCache::storeHeight(const DMField* field, const QString& text, const Measure& measure) {
    if (!field || field->key().isEmpty())
        return MinimumRowHeight;
    // Empty text is not measured at all and gets the minimum height.
    const double height = rowHeightForContentHeight(text.isEmpty() ? MinimumRowHeight : measure(text));
    if (!field->isTOTP())
        m_heights.insert(field->key(), height);
    return height;
}

void OLFieldRowHeightCache::clear(const DMField* field) {
    if (field)
        m_heights.remove(field->key());
}

double OLFieldRowHeightCache::rowHeightForContentHeight(double contentHeight) {
    double height = std::max(contentHeight, MinimumRowHeight);
    // The padding comes before the cap: 20 stays 20, 34 becomes 37, and 15999 becomes 16002 and is
    // cut to 16000.
    if (height > MinimumRowHeight)
        height += TallRowPadding;
    return std::min(height, MaximumRowHeight);
}
