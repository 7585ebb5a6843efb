#include "OLNoteViewController.h"

#include "Clock.h"
#include "DMEntry.h"
#include "DMSession.h"
#include "DataModelException.h"
#include "Logging.h"
#include "NoteTextView.h"
#include "OLEditingViewControllerDelegate.h"
#include "Timer.h"

#include <QTextDocument>
#include <QVBoxLayout>

OLNoteViewController::OLNoteViewController(QWidget* parent)
    : OLEditingViewController(parent), m_noteTextView(new NoteTextView(this)) {
    m_noteTextView->setObjectName(QStringLiteral("noteTextView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_noteTextView);
    m_noteTextView->setReadOnly(true);
    m_noteTextView->document()->setDocumentMargin(8);
    connect(m_noteTextView, &QPlainTextEdit::textChanged, this, &OLNoteViewController::textDidChange);
    connect(m_noteTextView, &NoteTextView::didClickNote, this, &OLNoteViewController::didClickNote);
    connect(m_noteTextView, &NoteTextView::didEndEditing, this, &OLNoteViewController::stopAutosaveTimer);
    applyControls();
}

OLNoteViewController::~OLNoteViewController() {
    stopAutosaveTimer();
}

void OLNoteViewController::setEntry(const DMEntryPtr& entry) {
    if (entry == m_entry)
        return;
    // The owner ends editing before it shows another note; should it not, what was typed
    // is kept rather than dropped.
    if (m_entry && m_editingHasTakenPlace)
        saveChanges(false, {});
    m_entry = entry;
    {
        const QSignalBlocker block(m_noteTextView);
        const DMFieldPtr note = m_entry ? m_entry->noteField() : DMFieldPtr();
        m_noteTextView->setPlainText(note ? note->value() : QString());
    }
    applyControls();
    setClickEditing(false);
    if (m_entry)
        m_entry->setEndSessionWhenSaving(false); // saving a note never ends the session by itself
}

void OLNoteViewController::applyControls() {
    QFont font = preferredFont();
    font.setPointSize(NoteFontPointSize);
    m_noteTextView->setFont(font);
    if (!m_noteTextView->toPlainText().isEmpty())
        setWritingDirection();
}

void OLNoteViewController::fixedWidthFontPreferenceChanged(bool useFixedWidth) {
    OLEditingViewController::fixedWidthFontPreferenceChanged(useFixedWidth);
    applyControls();
}

// The whole note runs in the direction of its text.
void OLNoteViewController::setWritingDirection() {
    QTextDocument* document = m_noteTextView->document();
    QTextOption option = document->defaultTextOption();
    const Qt::LayoutDirection direction =
        m_noteTextView->toPlainText().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    if (option.textDirection() == direction)
        return;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeading);
    document->setDefaultTextOption(option);
}

// Editing.

void OLNoteViewController::beginEditing() {
    m_editing = true;
    const DMFieldPtr note = m_entry ? m_entry->noteField() : DMFieldPtr();
    m_originalText = note ? note->value() : QString();
    m_noteTextView->setReadOnly(false);
}

void OLNoteViewController::startEditing() {
    if (m_editing)
        return;
    beginEditing();
    setClickEditing(true);
    m_noteTextView->setFocus();
}

void OLNoteViewController::didClickNote() {
    if (!canEdit() || m_clickEditing || !m_entry)
        return;
    setClickEditing(true);
    beginEditing();
}

void OLNoteViewController::textDidChange() {
    if (!m_editing || !m_entry)
        return;
    DMFieldPtr note = m_entry->noteField();
    if (!note) {
        // A note stored without its text field gets one, so the typing is kept.
        try {
            note = DMFieldPtr::create(DMType::findOrCreateTypeWithName(QStringLiteral("Note"), DMModeNoteMode, false));
        } catch (const DataModelException& error) {
            qCWarning(lcEditor) << "Making the note's field failed:" << error.what();
            return;
        }
        note->setEndSessionWhenSaving(false);
        m_entry->addFieldObject(note);
    }
    note->setValue(m_noteTextView->toPlainText());
    m_entry->setName(note->title());
    setWritingDirection();
    m_editingHasTakenPlace = true;
    startAutosaveTimer();
}

void OLNoteViewController::acceptPasswordSuggestion(const QString& password) {
    if (!m_editing)
        return;
    QTextCursor cursor = m_noteTextView->textCursor();
    cursor.beginEditBlock();
    cursor.insertText(password);
    cursor.endEditBlock();
    m_noteTextView->setTextCursor(cursor);
}

void OLNoteViewController::startAutosaveTimer() {
    if (m_autosaveTimer && m_autosaveTimer->isActive())
        return;
    m_autosaveTimer = Clock::shared().createTimer();
    connect(m_autosaveTimer.get(), &Timer::timeout, this, [this]() {
        // Nothing typed since the last save: nothing to tell the owner either.
        if (m_editingHasTakenPlace)
            saveChanges(false, {});
    });
    m_autosaveTimer->start(std::chrono::milliseconds(AutosaveIntervalMs), true);
}

void OLNoteViewController::stopAutosaveTimer() {
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    m_autosaveTimer.reset();
}

void OLNoteViewController::stopEditing() {
    if (!m_editing) {
        if (editingDelegate())
            editingDelegate()->editingViewControllerDidFinishSavingEntry(this, m_entry);
        return;
    }
    // The save stamps the note field and the entry with the time of the change.
    endEditingWithCompletion({});
}

void OLNoteViewController::endEditingWithCompletion(std::function<void()> completion) {
    m_editing = false;
    m_noteTextView->setReadOnly(true);
    setClickEditing(false);
    if (QWidget* focused = window()->focusWidget())
        focused->clearFocus();
    stopAutosaveTimer();
    m_noteTextView->document()->clearUndoRedoStacks();
    saveChanges(true, completion);
    m_noteTextView->setFocus();
}

// Saves what changed since the last save; with `endSession` then ends the session, also
// when nothing was written. The owner hears of it in every case.
void OLNoteViewController::saveChanges(bool endSession, const std::function<void()>& completion) {
    if (m_editingHasTakenPlace && m_entry) {
        try {
            m_entry->save();
            m_editingHasTakenPlace = false;
            if (editingDelegate())
                editingDelegate()->editingViewControllerDidUpdateEntry(this, m_entry);
        } catch (const DataModelException& error) {
            // Still to be saved: the next save tries again.
            qCWarning(lcEditor) << "Saving the note failed:" << error.what();
        }
    }
    if (endSession)
        if (DMSession* session = DMSession::current())
            session->endSession();
    if (editingDelegate())
        editingDelegate()->editingViewControllerDidFinishSavingEntry(this, m_entry);
    if (completion)
        completion();
}

void OLNoteViewController::setClickEditing(bool on) {
    if (m_clickEditing == on)
        return;
    m_clickEditing = on;
    emit clickEditingChanged(on);
}
