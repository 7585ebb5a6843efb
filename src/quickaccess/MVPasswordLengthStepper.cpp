/*
 * Lets a number of up to four digits stand while it is typed and brings it into the range only
 * when the edit ends: validate() calls an out-of-range number Intermediate, and the spin box then
 * hands it to fixup().
 */
#include "quickaccess/MVPasswordLengthStepper.h"

#include <algorithm>

namespace {
// Enough digits for any length a user means; more are refused as they are typed.
constexpr qsizetype MaximumDigits = 4;

bool isNumber(const QString& text) {
    return !text.isEmpty() && text.size() <= MaximumDigits &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}
} // namespace

MVPasswordLengthStepper::MVPasswordLengthStepper(QWidget* parent) : QSpinBox(parent) {
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State MVPasswordLengthStepper::validate(QString& input, int& pos) const {
    const QString text = input.trimmed();
    if (text.isEmpty())
        return QValidator::Intermediate;
    if (!isNumber(text))
        return QValidator::Invalid;
    const int value = text.toInt();
    if (value >= minimum() && value <= maximum())
        return QSpinBox::validate(input, pos);
    // With a range of 4 to 32, "50" stays typable here and fixup() makes it "32"; Invalid would
    // refuse the keystroke.
    return QValidator::Intermediate;
}

void MVPasswordLengthStepper::fixup(QString& input) const {
    const QString text = input.trimmed();
    if (isNumber(text))
        input = QString::number(std::clamp(text.toInt(), minimum(), maximum()));
    else
        QSpinBox::fixup(input);
}
