#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class DMField;

// Row heights of the fields table, per field key. Widget-free: the table supplies the
// measurement of a text in its value column.
class OLFieldRowHeightCache {
public:
    static constexpr double MinimumRowHeight = 20;
    static constexpr double MaximumRowHeight = 16000;
    // Rows taller than one line get a little air below the text.
    static constexpr double TallRowPadding = 3;

    using Measure = std::function<double(const QString& text)>;

    OLFieldRowHeightCache() { m_heights.reserve(10); }

    std::optional<double> cachedHeight(const DMField* field) const;
    // The row height for `text`: stored under the field's key unless the field is a
    // one-time-password field (its code changes every period). No field or no key: 20, unstored.
    double storeHeight(const DMField* field, const QString& text, const Measure& measure);
    void clear(const DMField* field);
    void clearAll() { m_heights.clear(); }
    int count() const { return int(m_heights.size()); }

    // 20 at least; above 20 the padding is added; never more than 16000.
    static double rowHeightForContentHeight(double contentHeight);

private:
    QHash<QString, double> m_heights;
};
