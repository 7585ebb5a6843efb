/*
 * Shows icons in a grid and highlights the one under the pointer. Mouse moves and leaves record a
 * row, the delegate asks for the highlighted row at each paint, and a scroll hides the highlight
 * without forgetting the row. A slider drag ends on release, a wheel scroll when a timer runs out;
 * both then look the row up again, because the items have moved under the pointer.
 */
#include "editor/IconSelectorView.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {
constexpr int WheelScrollEndMs = 200;

// Draws an item: the highlight behind it when it is the view's highlighted row, then the icon.
class IconSelectorItemDelegate : public QStyledItemDelegate {
public:
    explicit IconSelectorItemDelegate(IconSelectorView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QColor fill = index.row() == m_view->highlightedRow() ? option.palette.color(QPalette::Highlight)
                                                                    : QColor(Qt::transparent);
        painter->fillRect(option.rect, fill);
        const QPixmap image = index.data(Qt::DecorationRole).value<QPixmap>();
        if (image.isNull())
            return;
        // Measured in device-independent units, so a 96-pixel image at ratio 2 counts as 48 and
        // stays centred.
        const QSize size = image.deviceIndependentSize().toSize();
        // For a 64 x 64 rectangle at 0,0 and a 48 x 48 image, the centre is 31,31 and the origin
        // 7,7.
        const QPoint origin = option.rect.center() - QPoint(size.width() / 2, size.height() / 2);
        painter->drawPixmap(origin, image);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {IconSelectorView::ItemSize, IconSelectorView::ItemSize};
    }

private:
    IconSelectorView* m_view;
};
} // namespace

IconSelectorView::IconSelectorView(QWidget* parent)
    : QListView(parent), m_wheelEnd(new QTimer(this)), m_pointerLocation([] { return QCursor::pos(); }) {
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setGridSize({ItemSize, ItemSize});
    setSpacing(0);
    setViewportMargins(Inset, Inset, Inset, Inset);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, move events would come only while a button is held.
    setMouseTracking(true);
    setItemDelegate(new IconSelectorItemDelegate(this));
    m_wheelEnd->setSingleShot(true);
    m_wheelEnd->setInterval(WheelScrollEndMs);
    connect(m_wheelEnd, &QTimer::timeout, this, &IconSelectorView::endLiveScroll);
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, &IconSelectorView::beginLiveScroll);
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, &IconSelectorView::endLiveScroll);
}

void IconSelectorView::beginLiveScroll() {
    m_suppressHighlightUpdates = true;
    viewport()->update();
}

void IconSelectorView::endLiveScroll() {
    m_suppressHighlightUpdates = false;
    updateTrackingAreas();
}

void IconSelectorView::updateTrackingAreas() {
    const QPoint inside = viewport()->mapFromGlobal(m_pointerLocation());
    setMouseInsideRow(viewport()->rect().contains(inside) ? indexAt(inside).row() : -1);
    // Repaints even when the row is unchanged, since the highlight hidden during the scroll has to
    // come back.
    viewport()->update();
}

void IconSelectorView::setMouseInsideRow(int row) {
    if (row == m_mouseInsideRow)
        return;
    m_mouseInsideRow = row;
    viewport()->update();
}

void IconSelectorView::mouseMoveEvent(QMouseEvent* event) {
    setMouseInsideRow(indexAt(event->position().toPoint()).row());
    QListView::mouseMoveEvent(event);
}

void IconSelectorView::leaveEvent(QEvent* event) {
    setMouseInsideRow(-1);
    QListView::leaveEvent(event);
}

void IconSelectorView::wheelEvent(QWheelEvent* event) {
    beginLiveScroll();
    // Each wheel event restarts the timer, so a run of turns is one scroll that ends 200 ms after
    // the last.
    m_wheelEnd->start();
    QListView::wheelEvent(event);
}
