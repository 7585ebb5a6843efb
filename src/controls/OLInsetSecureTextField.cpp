/*
 * Masks the typed text and passes inset changes to its cell, which must then be applied to reach
 * the field's margins.
 */
#include "controls/OLInsetSecureTextField.h"

OLInsetSecureTextField::OLInsetSecureTextField(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
}

void OLInsetSecureTextField::setInsetSide(unsigned side) {
    m_cell.setInsetSide(side);
    m_cell.applyTo(this);
}

void OLInsetSecureTextField::setInsetAmount(double amount) {
    m_cell.setInsetAmount(amount);
    m_cell.applyTo(this);
}
