#pragma once

#include "editor/OLFieldRowHeightCache.h"
#include "controls/OLTableView.h"

class DMField;

// Column identifiers of the fields table.
inline const QString fieldLabelColumnIdentifier = QStringLiteral("fieldLabelColumn");
inline const QString fieldValueColumnIdentifier = QStringLiteral("fieldValueColumn");

// The fields table of the entry editor: label column 0, value column 1, one row per field,
// with the height of each row cached per field.
class OLFieldsTableView : public OLTableView {
    Q_OBJECT
public:
    static constexpr int LabelColumn = 0;
    static constexpr int ValueColumn = 1;

    explicit OLFieldsTableView(QWidget* parent = nullptr);

    const OLFieldRowHeightCache& cellRowHeightsCache() const { return m_cache; }

    std::optional<double> getCachedHeightForField(const DMField* field) const { return m_cache.cachedHeight(field); }
    // The row height for `text` in `font`; cached unless the field is a one-time-password field.
    double setCachedHeightOfText(const QString& text, const QFont& font, const DMField* field);
    // The height `text` needs in the value column, wrapped at the column's width.
    double heightForContent(const QString& text, const QFont& font) const;
    void clearCachedHeightForField(const DMField* field) { m_cache.clear(field); }
    void clearAllCachedHeights() { m_cache.clearAll(); }

    // The row's height changed (or every row's, when `row` is -1): asks the height source again.
    void noteHeightOfRowsChanged(int row = -1);
    // Answers the height of a row; set by the table's owner.
    void setHeightOfRow(std::function<double(int row)> heightOfRow) { m_heightOfRow = std::move(heightOfRow); }

signals:
    // A column's width changed by the user or by a resize of the table.
    void columnDidResize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    OLFieldRowHeightCache m_cache;
    std::function<double(int row)> m_heightOfRow;
};
