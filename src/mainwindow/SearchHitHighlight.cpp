/*
 * Lays a coloured frame over a matched field or the name field and fades it out. flash picks the
 * parent widget and rectangle, then creates the frame, which deletes itself when the animation
 * ends; callers must not keep the returned pointer beyond that.
 */
#include "mainwindow/SearchHitHighlight.h"

#include "controls/KeyloftColors.h"

#include <QAbstractItemView>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPropertyAnimation>

SearchHitHighlight::SearchHitHighlight(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("searchHitHighlight"));
    // Clicks go through to the field underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("#searchHitHighlight { border: 3px solid %1; background: transparent; }")
                      .arg(KeyloftColors::keyloftBlueColor().name()));
}

SearchHitHighlight* SearchHitHighlight::flash(QWidget* editor, QAbstractItemView* fields, QLineEdit* name,
                                              int fieldIndex) {
    QWidget* host = nullptr;
    QRect frame;
    // With 4 rows, index 3 frames the last row, while 4 or -1 falls back to the name field.
    if (fieldIndex >= 0 && fields && fields->model() && fieldIndex < fields->model()->rowCount()) {
        const QModelIndex index = fields->model()->index(fieldIndex, 0);
        // Scrolling comes first because visualRect depends on the scroll position; its result is
        // in viewport coordinates, hence the viewport as parent.
        fields->scrollTo(index);
        host = fields->viewport();
        frame = fields->visualRect(index);
    } else if (name) {
        host = editor;
        frame = QRect(name->mapTo(editor, QPoint(0, 0)), name->size());
    }
    if (!host)
        return nullptr;
    auto* view = new SearchHitHighlight(host);
    view->setGeometry(frame);
    view->show();
    view->raise();
    // The frame owns both effect and animation, so deleting it frees them.
    auto* effect = new QGraphicsOpacityEffect(view);
    view->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", view);
    fade->setDuration(1000);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, view, &QObject::deleteLater);
    fade->start();
    return view;
}
