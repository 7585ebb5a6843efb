#pragma once

#include <QSpinBox>

// The generator's length stepper. Any number may be typed; when the edit finishes (Return or
// leaving the field) it is brought into the range: above the maximum the maximum, below the
// minimum the minimum. The value changes only then, not on each keystroke.
class MVPasswordLengthStepper : public QSpinBox {
    Q_OBJECT
public:
    explicit MVPasswordLengthStepper(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};
