#pragma once

#include "controls/OLInsetSecureTextFieldCell.h"

#include <QLineEdit>

// A masked text field that keeps a margin on one side of its text (room for a button laid
// over the field).
class OLInsetSecureTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit OLInsetSecureTextField(QWidget* parent = nullptr);

    const OLInsetSecureTextFieldCell& cell() const { return m_cell; }
    void setInsetSide(unsigned side);
    void setInsetAmount(double amount);

private:
    OLInsetSecureTextFieldCell m_cell;
};
