/*
 * Holds a view until a parent takes it. An event filter, needed only while the view is parentless,
 * sees the ParentChange and releases the unique_ptr; the QPointer goes on giving the view until it
 * is deleted.
 */
#include "document/OLViewHolder.h"

#include <QEvent>

OLViewOwnership::~OLViewOwnership() {
    if (m_owned)
        m_owned->removeEventFilter(this);
}

void OLViewOwnership::reset(QWidget* view) {
    if (m_owned)
        m_owned->removeEventFilter(this);
    m_owned.reset(view);
    m_view = view;
    if (!view)
        return;
    if (view->parent())
        release();
    else
        view->installEventFilter(this);
}

void OLViewOwnership::release() {
    if (!m_owned)
        return;
    m_owned->removeEventFilter(this);
    (void)m_owned.release(); // the parent deletes it from now on
}

bool OLViewOwnership::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ParentChange && watched == m_owned.get() && m_owned->parent())
        release();
    return QObject::eventFilter(watched, event);
}
