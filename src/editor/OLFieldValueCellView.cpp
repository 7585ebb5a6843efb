/*
 * Switches a one-line value between a plain and a masked field. A change of either flag runs
 * through applyVisibility(), which refills the masked field and then applies the cell rules.
 */
#include "editor/OLFieldValueCellView.h"

#include "editor/OLFieldCellRules.h"
#include "editor/OLFieldCellWidgets.h"
#include "controls/OLNonEditableSecureTextField.h"

#include <QHBoxLayout>
#include <QLineEdit>

OLFieldValueCellView::OLFieldValueCellView(QWidget* parent)
    : OLFieldCellView(parent), m_textField(OLFieldCellWidgets::plainField(this)),
      m_secureTextField(OLFieldCellWidgets::secureField(this)) {
    auto* layout = OLFieldCellWidgets::rowLayout(this);
    layout->addWidget(m_textField);
    layout->addWidget(m_secureTextField);
    setEditableField(m_textField);
    watchForActivation(m_secureTextField);
    applyVisibility();
}

void OLFieldValueCellView::setIsEditing(bool editing) {
    OLFieldCellView::setIsEditing(editing);
    // Leaving editing calls the setter with the flag's own value, so it finds no change: the
    // widgets are updated but no signal is sent.
    if (editing)
        applyVisibility();
    else
        setDisplayedMasked(m_displayedMasked);
}

void OLFieldValueCellView::setDisplayedMasked(bool masked) {
    const bool changed = m_displayedMasked != masked;
    m_displayedMasked = masked;
    applyVisibility();
    // Emitted last, so that listeners find the flag and the widgets already in the new state.
    if (changed)
        emit displayedMaskedChanged(masked);
}

void OLFieldValueCellView::fieldValueChanged() {
    m_secureTextField->setText(objectValue() ? objectValue()->value() : QString());
}

void OLFieldValueCellView::applyVisibility() {
    fieldValueChanged();
    OLFieldCellWidgets::apply(OLFieldCellRules::valueCell(m_displayedMasked, isEditing()), m_textField,
                              m_secureTextField, nullptr);
}
