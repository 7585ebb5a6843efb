/*
 * Paints a heading row in two layers, a solid fill first and then the item's contents through the
 * style with a changed option.
 */
#include "controls/OLEntriesSearchResultsGroupRow.h"

#include "controls/KeyloftColors.h"

#include <QApplication>
#include <QPainter>

QStyleOptionViewItem OLEntriesSearchResultsGroupRow::emphasizedOption(const QStyleOptionViewItem& option) {
    QStyleOptionViewItem emphasized(option);
    // A selected state would make the style paint its own backdrop over the fill, and the focus
    // state could add a frame.
    emphasized.state &= ~QStyle::State_Selected;
    emphasized.state &= ~QStyle::State_HasFocus;
    const QColor light = option.palette.color(QPalette::HighlightedText);
    emphasized.palette.setColor(QPalette::Text, light);
    emphasized.palette.setColor(QPalette::WindowText, light);
    return emphasized;
}

void OLEntriesSearchResultsGroupRow::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->fillRect(option.rect, KeyloftColors::keyloftBlueAdaptiveColor());
    painter->restore();

    QStyleOptionViewItem base(option);
    initStyleOption(&base, index);
    // This must follow initStyleOption(), which can set the text colour from the model and would
    // otherwise replace the light one.
    QStyleOptionViewItem contents = emphasizedOption(base);
    // A background brush supplied by the model would cover the fill.
    contents.backgroundBrush = Qt::NoBrush;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &contents, painter, widget);
}
