/*
 * Shows one entry as a name and a list of field lines, and writes a changed name back. setEntry
 * fills the widgets, startEditing unlocks the name, and typed text reaches the entry only in
 * stopEditing, which then saves and tells the delegate.
 */
#include "PlainEntryView.h"

#include "DMEntry.h"
#include "DMType.h"
#include "OLEditingViewControllerDelegate.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

PlainEntryView::PlainEntryView(QWidget* parent)
    : OLEditingViewController(parent), m_nameField(new QLineEdit(this)), m_fieldsView(new QListWidget(this)) {
    setObjectName(QStringLiteral("entryView"));
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_nameField->setReadOnly(true);
    m_nameField->setPlaceholderText(tr("Name"));
    m_fieldsView->setObjectName(QStringLiteral("fieldsView"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_nameField);
    layout->addWidget(m_fieldsView, 1);
}

void PlainEntryView::setEntry(const DMEntryPtr& entry) {
    m_entry = entry;
    showEntry();
}

void PlainEntryView::showEntry() {
    m_nameField->setText(m_entry ? m_entry->name() : QString());
    // Clearing comes before the null check, so a null entry leaves an empty view.
    m_fieldsView->clear();
    if (!m_entry)
        return;
    for (const DMFieldPtr& field : m_entry->fields()) {
        const DMTypePtr type = field->type();
        const QString label = type ? type->name() : QString();
        // A masked field shows its label alone, so its value stays off the screen. Filling both
        // places in one call keeps a "%2" inside a label as plain text.
        m_fieldsView->addItem(field->isMasked() ? label : QStringLiteral("%1: %2").arg(label, field->value()));
    }
}

void PlainEntryView::startEditing() {
    m_editing = true;
    m_nameField->setReadOnly(false);
}

void PlainEntryView::stopEditing() {
    m_editing = false;
    m_nameField->setReadOnly(true);
    if (m_entry && m_entry->name() != m_nameField->text())
        m_entry->setName(m_nameField->text());
    if (m_entry)
        m_entry->save();
    // The delegate is told even when there is no entry; it then receives null.
    if (editingDelegate())
        editingDelegate()->editingViewControllerDidFinishSavingEntry(this, m_entry);
}
