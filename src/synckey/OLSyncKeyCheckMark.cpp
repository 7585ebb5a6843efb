/*
 * Fades a widget in over 400 ms by animating a temporary opacity effect.
 */
#include "synckey/OLSyncKeyCheckMark.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

void OLSyncKeyCheckMark::animate(QWidget* checkMark) {
    if (!checkMark)
        return;
    checkMark->show();
    auto* effect = new QGraphicsOpacityEffect(checkMark);
    checkMark->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", checkMark);
    animation->setDuration(400);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Setting a null effect makes Qt delete the temporary one, so the mark is painted normally
    // again after the fade.
    QObject::connect(animation, &QPropertyAnimation::finished, checkMark,
                     [checkMark] { checkMark->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
