#include "controls/SubviewsEnabled.h"

#include <QVariant>
#include <QWidget>

namespace {
// Set on a child while this function holds it disabled: whether it was disabled on its own.
constexpr char ownDisabledProperty[] = "_keyloft_ownDisabled";
} // namespace

void setSubviewsEnabled(QWidget* view, bool enabled) {
    if (!view)
        return;
    for (QWidget* child : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const QVariant mark = child->property(ownDisabledProperty);
        if (!enabled) {
            if (!mark.isValid())
                child->setProperty(ownDisabledProperty, child->testAttribute(Qt::WA_ForceDisabled));
            child->setEnabled(false);
        } else if (mark.isValid()) {
            child->setProperty(ownDisabledProperty, QVariant());
            if (!mark.toBool())
                child->setEnabled(true);
        }
    }
}
