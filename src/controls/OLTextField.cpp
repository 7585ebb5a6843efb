#include "OLTextField.h"

OLTextField::OLTextField(QWidget* parent) : OLTextField(QString(), parent) {}

OLTextField::OLTextField(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}
