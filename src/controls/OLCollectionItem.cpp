/*
 * Ties a represented object to a view that is created on the first call of view() and deleted with
 * the item.
 */
#include "controls/OLCollectionItem.h"

#include "controls/OLCollectionItemView.h"

OLCollectionItem::OLCollectionItem(ViewFactory viewFactory, QObject* parent)
    : QObject(parent), m_viewFactory(std::move(viewFactory)) {}

OLCollectionItem::~OLCollectionItem() {
    // The view goes with its item, wherever it is shown.
    delete m_view;
}

OLCollectionItem* OLCollectionItem::copyItem() const {
    return new OLCollectionItem(m_viewFactory);
}

QWidget* OLCollectionItem::view() {
    if (!m_view) {
        m_view = m_viewFactory ? m_viewFactory() : new OLCollectionItemView;
        // Something else, such as a parent widget, may delete the view first. Clearing the pointer
        // prevents a second deletion and lets view() make a new one.
        connect(m_view, &QObject::destroyed, this, [this] { m_view = nullptr; });
    }
    return m_view;
}

void OLCollectionItem::setSelected(bool selected) {
    m_selected = selected;
    if (auto* itemView = qobject_cast<OLCollectionItemView*>(m_view)) {
        itemView->setSelected(selected);
        itemView->update();
    }
}
