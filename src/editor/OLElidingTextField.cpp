/*
 * Paints a value that is too wide with an ellipsis while the field is read-only and unfocused, and
 * leaves other painting to QLineEdit. The choice is made anew from the widget's current state at
 * each call. Painting and displayedText() share it, so the reported text matches the drawn one,
 * and text() itself stays whole.
 */
#include "editor/OLElidingTextField.h"

#include <QPainter>
#include <QStyle>

namespace {
// The space QLineEdit leaves between its frame and its text.
constexpr int TextInset = 2;
} // namespace

OLElidingTextField::OLElidingTextField(QWidget* parent) : QLineEdit(parent) {}

QRect OLElidingTextField::textArea() const {
    return contentsRect().marginsRemoved(textMargins()).adjusted(TextInset, 0, -TextInset, 0);
}

bool OLElidingTextField::elides() const {
    // Other echo modes are left to QLineEdit, since drawing here would show the plain text.
    return isReadOnly() && !hasFocus() && echoMode() == QLineEdit::Normal &&
           fontMetrics().horizontalAdvance(text()) > textArea().width();
}

QString OLElidingTextField::displayedText() const {
    return elides() ? fontMetrics().elidedText(text(), Qt::ElideRight, textArea().width()) : text();
}

void OLElidingTextField::paintEvent(QPaintEvent* event) {
    if (!elides()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textArea(), int(Qt::AlignLeft | Qt::AlignVCenter), displayedText());
}
