#include "OLFieldLabelCellView.h"

#include "KeyloftColors.h"
#include "OLFieldCellWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

OLFieldLabelCellView::OLFieldLabelCellView(QWidget* parent)
    : OLFieldCellView(parent), m_textField(new QLabel(this)), m_labelPopUpButton(new QComboBox(this)) {
    auto* layout = OLFieldCellWidgets::rowLayout(this);
    layout->addWidget(m_textField, 1);
    layout->addWidget(m_labelPopUpButton, 1);
    m_textField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    watchForActivation(m_textField);
    watchForActivation(m_labelPopUpButton);
    setBackgroundStyle(BackgroundStyle::Normal);
    setIsEditing(false);
}

void OLFieldLabelCellView::setObjectValue(const DMFieldPtr& field) {
    if (field && (!field->type() || field->type()->name().isNull()))
        field->setType(DMType::typeWithName(QString(""), false));
    OLFieldCellView::setObjectValue(field);
    showLabel();
}

void OLFieldLabelCellView::showLabel() {
    const QString name = objectValue() && objectValue()->type() ? objectValue()->type()->name() : QString();
    m_textField->setText(name);
    m_labelPopUpButton->clear();
    m_labelPopUpButton->addItem(name);
}

void OLFieldLabelCellView::setIsEditing(bool editing) {
    const bool changed = editing != isEditing();
    OLFieldCellView::setIsEditing(editing);
    if (changed)
        emit isEditingChanged(editing);
    m_labelPopUpButton->setVisible(editing);
    m_textField->setVisible(!editing);
}

void OLFieldLabelCellView::setBackgroundStyle(BackgroundStyle style) {
    OLFieldCellView::setBackgroundStyle(style);
    const QColor color =
        style == BackgroundStyle::Emphasized ? QColor::fromRgbF(1, 1, 1, 0.8) : KeyloftColors::keyloftBlueColor();
    // Inside a table the text takes the Text role, elsewhere WindowText.
    QPalette palette = m_textField->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    m_textField->setPalette(palette);
}
