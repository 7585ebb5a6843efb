#include "OLFieldCellWidgets.h"

#include "OLNonEditableSecureTextField.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace OLFieldCellWidgets {

QLineEdit* plainField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    field->setReadOnly(true);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: transparent; }"));
    return field;
}

OLNonEditableSecureTextField* secureField(QWidget* parent) {
    auto* field = new OLNonEditableSecureTextField(parent);
    field->setFrame(false);
    field->setEchoMode(QLineEdit::Password);
    field->setReadOnly(true);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    return field;
}

QHBoxLayout* rowLayout(QWidget* cell) {
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    return layout;
}

void apply(const OLFieldCellVisibility& visibility, QLineEdit* plain, QWidget* secure, QWidget* link) {
    plain->setReadOnly(!visibility.plainEditable);
    plain->setFocusPolicy(visibility.plainEditable ? Qt::StrongFocus : Qt::ClickFocus);
    plain->setVisible(visibility.plainVisible);
    secure->setVisible(visibility.secureVisible);
    if (link)
        link->setVisible(visibility.linkVisible);
}

} // namespace OLFieldCellWidgets
