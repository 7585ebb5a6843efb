/*
 * Keeps a multi-line text view and a masked field in one row and shows the one that the masked and
 * editing flags call for. Both setters end in applyVisibility(), which refills the masked field
 * before it applies the cell rules.
 */
#include "editor/OLFieldMultiLineCellView.h"

#include "editor/OLFieldCellRules.h"
#include "editor/OLFieldCellWidgets.h"
#include "controls/OLNonEditableSecureTextField.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>

OLFieldMultiLineCellView::OLFieldMultiLineCellView(QWidget* parent)
    : OLFieldCellView(parent), m_textView(OLFieldCellWidgets::plainTextView(this)),
      m_secureTextField(OLFieldCellWidgets::secureField(this)) {
    auto* layout = OLFieldCellWidgets::rowLayout(this);
    layout->addWidget(m_textView);
    layout->addWidget(m_secureTextField, 0, Qt::AlignTop);
    setEditableTextView(m_textView);
    watchForActivation(m_secureTextField);
    // A QPlainTextEdit gets its mouse events through its viewport, so watching the text view
    // itself would miss clicks on the text.
    watchForActivation(m_textView->viewport());
    applyVisibility();
}

void OLFieldMultiLineCellView::setIsEditing(bool editing) {
    OLFieldCellView::setIsEditing(editing);
    applyVisibility();
}

void OLFieldMultiLineCellView::setDisplayedMasked(bool masked) {
    m_displayedMasked = masked;
    applyVisibility();
}

void OLFieldMultiLineCellView::fieldValueChanged() {
    // Only the masked field is filled here. A null field empties it, so the value of an earlier
    // field does not linger.
    m_secureTextField->setText(objectValue() ? objectValue()->value() : QString());
}

void OLFieldMultiLineCellView::applyVisibility() {
    fieldValueChanged();
    OLFieldCellWidgets::apply(OLFieldCellRules::valueCell(m_displayedMasked, isEditing()), m_textView,
                              m_secureTextField, nullptr);
}
