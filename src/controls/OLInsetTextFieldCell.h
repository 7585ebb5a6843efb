#pragma once

#include <QMargins>
#include <QRectF>

class QLineEdit;

// The margin a text field keeps on one side of its text: side 1 is the left, 2 the right,
// any other value none. Applied to a line edit as its text margins.
class OLInsetTextFieldCell {
public:
    enum InsetSide : unsigned { NoInset = 0, LeftInset = 1, RightInset = 2 };

    OLInsetTextFieldCell() = default;
    OLInsetTextFieldCell(unsigned insetSide, double insetAmount) : m_insetSide(insetSide), m_insetAmount(insetAmount) {}
    virtual ~OLInsetTextFieldCell() = default;

    unsigned insetSide() const { return m_insetSide; }
    void setInsetSide(unsigned side) { m_insetSide = side; }
    double insetAmount() const { return m_insetAmount; }
    void setInsetAmount(double amount) { m_insetAmount = amount; }

    // The text area inside a frame: moved right and narrowed for the left, narrowed for the
    // right, unchanged otherwise.
    QRectF adjustRectForInset(const QRectF& rect) const;
    QMargins textMargins() const;
    // Sets the field's left and right text margins; its top and bottom margins stay.
    void applyTo(QLineEdit* field) const;

private:
    unsigned m_insetSide = NoInset;
    double m_insetAmount = 0.0;
};
