/*
 * Builds the panel and offers its choices through getters; it makes no label itself. setModes()
 * fills the combo box and m_modes in the same order, so a position in the box is also the index
 * that chosenMode() looks up. Done only sends doneClicked() and leaves the panel open, so an error
 * can still be shown in it.
 */
#include "editor/OLCreateNewLabelPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

OLCreateNewLabelPanel::OLCreateNewLabelPanel(QWidget* parent)
    : QDialog(parent), m_nameField(new QLineEdit(this)), m_modeButton(new QComboBox(this)),
      m_maskingButton(new QCheckBox(tr("Mask values of this label"), this)),
      m_doneButton(new QPushButton(tr("Done"), this)), m_errorField(new QLabel(this)) {
    setObjectName(QStringLiteral("createNewLabelPanel"));
    setWindowTitle(tr("New Label"));
    m_nameField->setObjectName(QStringLiteral("createLabelNameField"));
    m_modeButton->setObjectName(QStringLiteral("createLabelModeButton"));
    m_maskingButton->setObjectName(QStringLiteral("createLabelMaskingButton"));
    m_doneButton->setObjectName(QStringLiteral("createLabelDoneButton"));
    m_errorField->setObjectName(QStringLiteral("createLabelErrorField"));
    m_maskingButton->setChecked(true);
    m_doneButton->setDefault(true);
    m_errorField->setStyleSheet(QStringLiteral("color: #c0392b;"));
    m_errorField->hide();

    auto* form = new QFormLayout;
    form->addRow(tr("Name:"), m_nameField);
    form->addRow(tr("Mode:"), m_modeButton);
    form->addRow(QString(), m_maskingButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_errorField);
    layout->addWidget(m_doneButton, 0, Qt::AlignRight);
    connect(m_doneButton, &QPushButton::clicked, this, &OLCreateNewLabelPanel::doneClicked);
}

// The old items must go first, or positions in the box would no longer match m_modes. A plain-text
// mode at index 2 selects 2; if several are plain text, the last one wins. An empty list selects
// nothing.
void OLCreateNewLabelPanel::setModes(const QList<DMModePtr>& modes) {
    m_modes = modes;
    m_modeButton->clear();
    int plain = 0;
    for (int i = 0; i < modes.size(); ++i) {
        m_modeButton->addItem(modes.at(i)->name());
        if (modes.at(i)->value() == DMModePlainText)
            plain = i;
    }
    m_modeButton->setCurrentIndex(modes.isEmpty() ? -1 : plain);
}

// The mode and the masking choice are not reset here and keep what was last set.
void OLCreateNewLabelPanel::present() {
    m_nameField->clear();
    hideError();
    show();
    raise();
    m_nameField->setFocus();
}

// An empty box reports -1; the upper check keeps the lookup in m_modes within range.
int OLCreateNewLabelPanel::chosenModePosition() const {
    const int position = m_modeButton->currentIndex();
    return position >= 0 && position < m_modes.size() ? position : -1;
}

DMModePtr OLCreateNewLabelPanel::chosenMode() const {
    const int position = chosenModePosition();
    return position < 0 ? DMModePtr() : m_modes.at(position);
}

void OLCreateNewLabelPanel::showError(const QString& text) {
    m_errorField->setText(text);
    m_errorField->show();
}

void OLCreateNewLabelPanel::hideError() {
    m_errorField->hide();
}
