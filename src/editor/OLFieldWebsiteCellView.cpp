/*
 * Shows a web address as a clickable link, as a masked field or as an editable one. A new value
 * fills the link and the masked field, while setIsEditing() alone decides which widgets are
 * visible.
 */
#include "editor/OLFieldWebsiteCellView.h"

#include "editor/OLFieldCellWidgets.h"
#include "controls/OLLinkButton.h"
#include "controls/OLNonEditableSecureTextField.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>

OLFieldWebsiteCellView::OLFieldWebsiteCellView(QWidget* parent)
    : OLFieldCellView(parent), m_textField(OLFieldCellWidgets::plainField(this)),
      m_secureTextField(OLFieldCellWidgets::secureField(this)), m_link(new OLLinkButton(this)) {
    auto* layout = OLFieldCellWidgets::rowLayout(this);
    layout->addWidget(m_textField);
    layout->addWidget(m_secureTextField);
    // Only the link has a stretch factor, so it takes the spare width of the row while it is
    // visible.
    layout->addWidget(m_link, 1);
    setEditableField(m_textField);
    watchForActivation(m_secureTextField);
    connect(m_link, &OLLinkButton::clicked, this, &OLFieldWebsiteCellView::clickedURLLink);
    // Applies the cell rules once, so that the right widgets are showing before a field is set.
    setIsEditing(false);
}

void OLFieldWebsiteCellView::fieldValueChanged() {
    const QString value = objectValue() ? objectValue()->value() : QString();
    // Both are filled whichever is visible, so a later switch finds the text in place. A null
    // field empties them.
    m_link->setTitle(value);
    m_secureTextField->setText(value);
}

void OLFieldWebsiteCellView::setIsEditing(bool editing) {
    OLFieldCellView::setIsEditing(editing);
    OLFieldCellWidgets::apply(OLFieldCellRules::websiteCell(m_displayedMasked, editing), m_textField, m_secureTextField,
                              m_link);
}

void OLFieldWebsiteCellView::setBackgroundStyle(BackgroundStyle style) {
    OLFieldCellView::setBackgroundStyle(style);
    m_link->setEmphasized(style == BackgroundStyle::Emphasized);
}

void OLFieldWebsiteCellView::clickedURLLink() {
    if (objectValue())
        QDesktopServices::openUrl(OLFieldCellRules::urlForValue(objectValue()->value()));
}
