/*
 * Turns a list of values into owned items whose views are stacked as child widgets. New content
 * rebuilds the items in setupSubviews, and arrangeSubviews then positions them and resizes the
 * view itself. Resizing from outside runs the arrangement again, so item widths follow the view.
 * Items and frames share one order, which painting also uses to choose backgrounds.
 */
#include "controls/MVCollectionView.h"

#include "controls/MVCollectionLayout.h"
#include "controls/OLCollectionItem.h"

#include <QAbstractScrollArea>
#include <QPainter>

MVCollectionView::MVCollectionView(QWidget* parent) : QWidget(parent) {}

MVCollectionView::~MVCollectionView() = default;

void MVCollectionView::setItemPrototype(OLCollectionItem* prototype) {
    // Detached from its parent so that the unique_ptr is the sole owner. Existing items are not
    // rebuilt for a new prototype.
    if (prototype)
        prototype->setParent(nullptr);
    m_itemPrototype.reset(prototype);
}

QList<OLCollectionItem*> MVCollectionView::items() const {
    QList<OLCollectionItem*> list;
    for (const auto& item : m_items)
        list.append(item.get());
    return list;
}

void MVCollectionView::setContent(const QVariantList& content) {
    // Equal content skips the rebuild and both signals but is still arranged. During
    // contentAboutToChange the old content and items are in place; contentChanged comes before the
    // new views are positioned.
    if (content != m_content) {
        emit contentAboutToChange();
        m_content = content;
        setupSubviews();
        emit contentChanged();
    }
    arrangeSubviews();
}

// Without a prototype a plain item is made. The caller owns the result.
OLCollectionItem* MVCollectionView::newItemForRepresentedObject(const QVariant& object) const {
    OLCollectionItem* item = m_itemPrototype ? m_itemPrototype->copyItem() : new OLCollectionItem;
    item->setRepresentedObject(object);
    return item;
}

void MVCollectionView::setupSubviews() {
    m_items.clear(); // each item takes its view with it
    // Deletes the direct child widgets that remain, so a widget placed here by other code does not
    // survive a rebuild.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    for (const QVariant& object : std::as_const(m_content)) {
        std::unique_ptr<OLCollectionItem> item(newItemForRepresentedObject(object));
        QWidget* itemView = item->view();
        itemView->setParent(this);
        // setParent hides a widget, so it has to be shown again.
        itemView->show();
        m_items.push_back(std::move(item));
    }
}

// Takes the viewport of the nearest scroll area above, or the view's own height. The value matters
// only for an empty list, as the first item replaces it.
int MVCollectionView::enclosingScrollHeight() const {
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(ancestor))
            return scroll->viewport()->height();
    }
    return height();
}

void MVCollectionView::arrangeSubviews() {
    // The resize below can bring resizeEvent back here; the flag stops that recursion.
    if (m_arranging)
        return;
    m_arranging = true;
    QList<int> heights;
    for (const auto& item : m_items)
        heights.append(item->view()->height());
    const auto layout = MVCollectionLayout::stack(width(), enclosingScrollHeight(), heights);
    for (qsizetype i = 0; i < layout.frames.size(); ++i)
        m_items[size_t(i)]->view()->setGeometry(layout.frames[i]);
    resize(layout.viewSize);
    update();
    m_arranging = false;
}

void MVCollectionView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeSubviews();
}

void MVCollectionView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    for (qsizetype i = 0; i < qsizetype(m_items.size()); ++i) {
        // With two colours, items 0, 1 and 2 use slots 0, 1 and 0.
        const int slot = collectionBackgroundIndex(int(i), int(m_backgroundColors.size()));
        const QColor fill = slot < 0 ? QColor(Qt::white) : m_backgroundColors[slot];
        painter.fillRect(m_items[size_t(i)]->view()->geometry(), fill);
    }
}

void MVCollectionView::encodeWithCoder(QVariantMap& coder) const {
    coder.insert(QStringLiteral("columns"), m_columns);
    coder.insert(QStringLiteral("rows"), m_rows);
    // The map holds a bare pointer, so it must be read while the prototype is still alive.
    coder.insert(QStringLiteral("itemPrototype"), QVariant::fromValue(m_itemPrototype.get()));
    coder.insert(QStringLiteral("content"), m_content);
    QVariantList represented;
    for (const auto& item : m_items)
        represented.append(item->representedObject());
    coder.insert(QStringLiteral("items"), represented);
}

void MVCollectionView::initWithCoder(const QVariantMap& coder) {
    m_columns = coder.value(QStringLiteral("columns")).toInt();
    m_rows = coder.value(QStringLiteral("rows")).toInt();
    auto* prototype = coder.value(QStringLiteral("itemPrototype")).value<OLCollectionItem*>();
    // The copy is made before reset deletes the old prototype, so a map that refers to this view's
    // own prototype works too.
    m_itemPrototype.reset(prototype ? prototype->copyItem() : nullptr);
    m_content = coder.value(QStringLiteral("content")).toList();
    setupSubviews();
    arrangeSubviews();
}
