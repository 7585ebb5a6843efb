/*
 * Turns a side and an amount into either a narrowed rectangle or the text margins of a line edit.
 */
#include "controls/OLInsetTextFieldCell.h"

#include <QLineEdit>

#include <cmath>

QRectF OLInsetTextFieldCell::adjustRectForInset(const QRectF& rect) const {
    switch (m_insetSide) {
    case LeftInset:
        return rect.adjusted(m_insetAmount, 0, 0, 0);
    case RightInset:
        return rect.adjusted(0, 0, -m_insetAmount, 0);
    default:
        return rect;
    }
}

QMargins OLInsetTextFieldCell::textMargins() const {
    // Margins are whole numbers, so 22.5 becomes 23 here, while adjustRectForInset() keeps the
    // fraction.
    const int amount = int(std::lround(m_insetAmount));
    switch (m_insetSide) {
    case LeftInset:
        return QMargins(amount, 0, 0, 0);
    case RightInset:
        return QMargins(0, 0, amount, 0);
    default:
        return QMargins();
    }
}

void OLInsetTextFieldCell::applyTo(QLineEdit* field) const {
    const QMargins current = field->textMargins();
    const QMargins inset = textMargins();
    // Writing both sides clears the old margin when the inset moves from left to right.
    field->setTextMargins(inset.left(), current.top(), inset.right(), current.bottom());
}
