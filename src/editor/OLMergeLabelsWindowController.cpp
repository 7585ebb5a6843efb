/*
 * Asks for the label to merge another into and hands the pair to the delegate; no label is changed
 * here. The setters may run before the dialog exists: they store their values, and fillPopup()
 * copies these into the widgets once window() has built them. The buttons do not close the dialog
 * themselves. Every way out, Merge, Cancel, Escape or the close button, calls
 * endSheetController(), and the sheet goes away when endSheet() is called.
 */
#include "editor/OLMergeLabelsWindowController.h"

#include "editor/OLSheetPresentation.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

OLMergeLabelsWindowController::OLMergeLabelsWindowController(QObject* parent) : QObject(parent) {}

OLMergeLabelsWindowController::~OLMergeLabelsWindowController() {
    // The dialog is made without a parent, so it is deleted here. Had something else destroyed it
    // first, the QPointer would be null and this would do nothing.
    delete m_window;
}

QDialog* OLMergeLabelsWindowController::window() {
    if (m_window)
        return m_window;
    m_window = new QDialog;
    m_window->setObjectName(QStringLiteral("OLMergeLabelsWindowController"));
    m_window->setWindowTitle(tr("Merge Labels"));
    m_oldLabelTextField = new QLabel(m_window);
    m_oldLabelTextField->setObjectName(QStringLiteral("oldLabelTextField"));
    m_mergeLabelPopupButton = new QComboBox(m_window);
    m_mergeLabelPopupButton->setObjectName(QStringLiteral("mergeLabelPopupButton"));
    auto* form = new QFormLayout;
    form->addRow(tr("Merge label:"), m_oldLabelTextField);
    form->addRow(tr("Into label:"), m_mergeLabelPopupButton);
    auto* buttons = new QDialogButtonBox(m_window);
    QPushButton* cancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* mergeButton = buttons->addButton(tr("Merge"), QDialogButtonBox::AcceptRole);
    mergeButton->setObjectName(QStringLiteral("mergeButton"));
    mergeButton->setDefault(true);
    connect(mergeButton, &QPushButton::clicked, this, &OLMergeLabelsWindowController::merge);
    connect(cancelButton, &QPushButton::clicked, this, &OLMergeLabelsWindowController::cancel);
    // Escape and the window's close button cancel.
    connect(m_window, &QDialog::rejected, this, [this]() {
        if (m_delegate)
            m_delegate->endSheetController(this);
    });
    auto* layout = new QVBoxLayout(m_window);
    layout->addLayout(form);
    layout->addWidget(buttons);
    fillPopup();
    return m_window;
}

void OLMergeLabelsWindowController::setTypeToMerge(const DMTypePtr& type) {
    m_typeToMerge = type;
    if (m_window)
        m_oldLabelTextField->setText(type ? type->name() : QString());
}

void OLMergeLabelsWindowController::setTypes(const QList<DMTypePtr>& types) {
    m_types = types;
    if (m_window)
        fillPopup();
}

void OLMergeLabelsWindowController::fillPopup() {
    m_oldLabelTextField->setText(m_typeToMerge ? m_typeToMerge->name() : QString());
    // Refilling drops an earlier choice: the index falls to -1, then the first item added becomes
    // current. With no types it stays at -1.
    m_mergeLabelPopupButton->clear();
    for (const DMTypePtr& type : std::as_const(m_types))
        m_mergeLabelPopupButton->addItem(type->name());
    m_mergeLabelPopupButton->setEnabled(!m_types.isEmpty());
}

void OLMergeLabelsWindowController::beginSheet(QWidget* parent) {
    QDialog* sheet = window();
    // Needed for a dialog that is reused: names may have changed, and the last choice must not
    // carry over.
    fillPopup();
    OLSheetPresentation::beginSheet(sheet, parent);
}

void OLMergeLabelsWindowController::endSheet() {
    OLSheetPresentation::endSheet(m_window, 1);
}

void OLMergeLabelsWindowController::merge() {
    // -1 stands for no dialog, where the pop-up pointer is still null.
    const int index = m_window ? m_mergeLabelPopupButton->currentIndex() : -1;
    // With three types, indexes 0 to 2 pass. Without a valid choice nothing is merged, but the
    // sheet still ends.
    if (m_delegate && index >= 0 && index < m_types.size())
        m_delegate->mergeLabelIntoLabel(m_typeToMerge, m_types.at(index));
    if (m_delegate)
        m_delegate->endSheetController(this);
}

void OLMergeLabelsWindowController::cancel() {
    if (m_delegate)
        m_delegate->endSheetController(this);
}
