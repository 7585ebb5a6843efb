#include "editor/OLFieldsTableView.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QResizeEvent>
#include <QTextLayout>

namespace {
// The text's inset in a value cell, on each side.
constexpr double CellHorizontalInset = 6;
constexpr double CellVerticalInset = 2;
} // namespace

OLFieldsTableView::OLFieldsTableView(QWidget* parent) : OLTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(true);
    // Tab moves on to the next control (the cells' own fields among them), not to the next cell.
    setTabKeyNavigation(false);
    // Rows move by dragging; the model accepts only drops between its own rows.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(false);
    setDefaultDropAction(Qt::MoveAction);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this]() { emit columnDidResize(); });
}

double OLFieldsTableView::setCachedHeightOfText(const QString& text, const QFont& font, const DMField* field) {
    return m_cache.storeHeight(field, text, [&](const QString& t) { return heightForContent(t, font); });
}

double OLFieldsTableView::heightForContent(const QString& text, const QFont& font) const {
    // Wrapped at word boundaries, and inside a word too long for the column.
    const double width = std::max(1.0, columnWidth(ValueColumn) - 2 * CellHorizontalInset);
    const QFontMetricsF metrics(font);
    double height = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        height += std::max(1, lines) * metrics.lineSpacing();
    }
    return height + 2 * CellVerticalInset;
}

void OLFieldsTableView::noteHeightOfRowsChanged(int row) {
    if (!m_heightOfRow || !model())
        return;
    const int rows = model()->rowCount();
    if (row >= 0) {
        if (row < rows)
            setRowHeight(row, int(std::ceil(m_heightOfRow(row))));
        return;
    }
    for (int r = 0; r < rows; ++r)
        setRowHeight(r, int(std::ceil(m_heightOfRow(r))));
}

void OLFieldsTableView::resizeEvent(QResizeEvent* event) {
    OLTableView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        emit columnDidResize();
}
