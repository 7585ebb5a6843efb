#include "OLNoteViewController.h"

#include "DMEntry.h"
#include "DMSession.h"
#include "OLEditingViewControllerDelegate.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

OLNoteViewController::OLNoteViewController(QWidget* parent)
    : OLEditingViewController(parent), m_noteTextView(new QPlainTextEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_noteTextView);
    m_noteTextView->setReadOnly(true);
    connect(m_noteTextView, &QPlainTextEdit::textChanged, this, [this]() {
        if (!m_editing || !m_entry)
            return;
        const DMFieldPtr note = m_entry->noteField();
        if (!note)
            return;
        note->setValue(m_noteTextView->toPlainText());
        m_entry->setName(note->title());
        m_editingHasTakenPlace = true;
    });
}

void OLNoteViewController::setEntry(const DMEntryPtr& entry) {
    if (entry == m_entry)
        return;
    m_entry = entry;
    showNoteText();
    setClickEditing(false);
    if (m_entry)
        m_entry->setEndSessionWhenSaving(false);
}

void OLNoteViewController::showNoteText() {
    const QSignalBlocker block(m_noteTextView);
    const DMFieldPtr note = m_entry ? m_entry->noteField() : DMFieldPtr();
    m_noteTextView->setFont(preferredFont());
    m_noteTextView->setPlainText(note ? note->value() : QString());
}

void OLNoteViewController::startEditing() {
    if (m_editing)
        return;
    m_editing = true;
    m_noteTextView->setReadOnly(false);
    setClickEditing(true);
    m_noteTextView->setFocus();
}

void OLNoteViewController::stopEditing() {
    if (!m_editing) {
        if (editingDelegate())
            editingDelegate()->editingViewControllerDidFinishSavingEntry(this, m_entry);
        return;
    }
    endEditingWithCompletion({});
}

void OLNoteViewController::endEditingWithCompletion(std::function<void()> completion) {
    m_editing = false;
    m_noteTextView->setReadOnly(true);
    setClickEditing(false);
    saveAndEndSession();
    if (completion)
        completion();
}

// Every end of editing ends the sync session, also when nothing changed.
void OLNoteViewController::saveAndEndSession() {
    if (m_entry && m_editingHasTakenPlace) {
        m_editingHasTakenPlace = false;
        m_entry->setEndSessionWhenSaving(true);
        m_entry->save();
        m_entry->setEndSessionWhenSaving(false);
    } else if (DMSession* session = DMSession::current()) {
        session->endSession();
    }
    if (editingDelegate())
        editingDelegate()->editingViewControllerDidFinishSavingEntry(this, m_entry);
}

void OLNoteViewController::setClickEditing(bool on) {
    if (m_clickEditing == on)
        return;
    m_clickEditing = on;
    emit clickEditingChanged(on);
}
