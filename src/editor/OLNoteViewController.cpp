/*
 * Shows one note in a text view and carries its text between view, entry and store. Typing reaches
 * textDidChange(), which updates the entry in memory and sets m_editingHasTakenPlace; only
 * saveChanges() writes the entry, called by the autosave timer, by the end of editing or by a
 * change of entry. Links are character formats laid over the text, so they are removed before
 * editing and detected again after it. Code that changes the view's text or formats itself blocks
 * the view's signals, so that its own changes are not taken for typing.
 */
#include "editor/OLNoteViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMSession.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "editor/NoteDataDetector.h"
#include "editor/NoteTextView.h"
#include "platform/foundation/NotificationCenter.h"
#include "editor/OLEditingViewControllerDelegate.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Escape in the find bar's field closes the bar.
class EscapeFilter : public QObject {
public:
    EscapeFilter(QObject* parent, std::function<void()> onEscape) : QObject(parent), m_onEscape(std::move(onEscape)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_onEscape();
            // The key is used up here, so neither the field nor a parent widget acts on it as
            // well.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEscape;
};
} // namespace

OLNoteViewController::OLNoteViewController(QWidget* parent)
    : OLEditingViewController(parent), m_noteTextView(new NoteTextView(this)) {
    m_noteTextView->setObjectName(QStringLiteral("noteTextView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildSearchInNoteBox();
    layout->addWidget(m_searchInNoteBox);
    layout->addWidget(m_noteTextView);
    m_noteTextView->setReadOnly(true);
    // Set after setReadOnly(), which replaces the interaction flags with its own; in the other
    // order the links could not be clicked or reached by keyboard.
    m_noteTextView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                            Qt::LinksAccessibleByKeyboard | Qt::LinksAccessibleByMouse);
    m_noteTextView->document()->setDocumentMargin(8);
    // This signal also comes from changes made by code; textDidChange() sorts those out by its
    // flags.
    connect(m_noteTextView, &QPlainTextEdit::textChanged, this, &OLNoteViewController::textDidChange);
    connect(m_noteTextView, &NoteTextView::didClickNote, this, &OLNoteViewController::didClickNote);
    // Only the timer stops here. Unsaved typing keeps m_editingHasTakenPlace set, so the next save
    // still writes it.
    connect(m_noteTextView, &NoteTextView::didEndEditing, this, &OLNoteViewController::stopAutosaveTimer);
    connect(m_noteTextView, &NoteTextView::linkActivated, this, &OLNoteViewController::openLink);
    applyControls();
    // Read once; later changes arrive through the notification below. No scan is needed yet, as no
    // note is shown.
    m_dataDetectionEnabled = UserDefaults::standard().boolForKey(NoteDataDetectionKey);
    NotificationCenter::defaultCenter().addObserver(
        NoteDataDetectionKey, nullptr, this, [this](const Notification& notification) {
            // A notification without a value leaves the setting as it was.
            const QVariant value = notification.userInfo.value(QStringLiteral("value"));
            if (value.isValid())
                setDataDetectionEnabled(value.toBool());
        });
}

void OLNoteViewController::buildSearchInNoteBox() {
    m_searchInNoteBox = new QWidget(this);
    m_searchInNoteBox->setObjectName(QStringLiteral("searchInNoteBox"));
    auto* bar = new QHBoxLayout(m_searchInNoteBox);
    bar->setContentsMargins(8, 4, 8, 4);
    m_searchInNoteField = new QLineEdit(m_searchInNoteBox);
    m_searchInNoteField->setObjectName(QStringLiteral("searchInNoteField"));
    m_searchInNoteField->setPlaceholderText(tr("Find in Note"));
    m_searchInNoteField->setClearButtonEnabled(true);
    m_searchInNoteField->setAccessibleName(tr("Find in Note"));
    auto* done = new QToolButton(m_searchInNoteBox);
    done->setObjectName(QStringLiteral("searchInNoteDoneButton"));
    done->setText(tr("Done"));
    done->setFocusPolicy(Qt::StrongFocus);
    bar->addWidget(m_searchInNoteField, 1);
    bar->addWidget(done);
    connect(m_searchInNoteField, &QLineEdit::returnPressed, this, &OLNoteViewController::searchInNote);
    connect(done, &QToolButton::clicked, this, &OLNoteViewController::dismissSearchInNoteField);
    m_searchInNoteField->installEventFilter(new EscapeFilter(this, [this] { dismissSearchInNoteField(); }));
    m_searchInNoteBox->hide();
    // Find, while the note has the focus, opens the bar.
    auto* find = new QAction(tr("Find in Note"), this);
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QAction::triggered, this, &OLNoteViewController::activateSearchInNoteField);
    // The shortcut works only through a widget the action was added to.
    addAction(find);
}

OLNoteViewController::~OLNoteViewController() {
    // Nothing is saved here, so editing has to be ended before the controller is destroyed if the
    // last typing is to be stored.
    stopAutosaveTimer();
    // The children still signal while the widget base destroys them (focus leaving, text
    // going): none of it may reach this controller once its own part is gone.
    if (m_noteTextView)
        m_noteTextView->disconnect(this);
    if (m_searchInNoteField)
        m_searchInNoteField->disconnect(this);
}

void OLNoteViewController::setEntry(const DMEntryPtr& entry) {
    if (entry == m_entry)
        return;
    // The owner ends editing before it shows another note; should it not, what was typed
    // is kept rather than dropped.
    if (m_entry && m_editingHasTakenPlace)
        saveChanges(false, {});
    // Replaced only after the save above, which writes m_entry and reports it to the owner.
    m_entry = entry;
    // The find state belongs to the old note. With the remembered text empty, the next search
    // counts as new and starts at the top.
    m_searchInNoteField->clear();
    m_searchInNoteString.clear();
    m_foundResultInNoteSearch = false;
    {
        // Loading a note must not look like typing, which would mark the new entry as changed and
        // start the autosave.
        const QSignalBlocker block(m_noteTextView);
        const DMFieldPtr note = m_entry ? m_entry->noteField() : DMFieldPtr();
        m_noteTextView->setPlainText(note ? note->value() : QString());
    }
    // The blocked signal did not reach textDidChange(), so the writing direction of the new text
    // is set from here.
    applyControls();
    setClickEditing(false);
    if (m_entry)
        m_entry->setEndSessionWhenSaving(false); // saving a note never ends the session by itself
    if (!m_editing && m_dataDetectionEnabled)
        detectData();
}

// Links.

void OLNoteViewController::setDataDetectionEnabled(bool on) {
    if (m_dataDetectionEnabled == on)
        return;
    m_dataDetectionEnabled = on;
    rescan();
}

void OLNoteViewController::rescan() {
    if (!m_dataDetectionEnabled || m_editing)
        turnOffDataDetection();
    else
        detectData();
}

// Marks the addresses in the text as links without changing a character. It starts from clean
// formats, so running it again leaves no link on text that no longer matches.
void OLNoteViewController::detectData() {
    // A change of format also counts as a change of the document; the flag keeps textDidChange()
    // from storing it as typing.
    m_detectingData = true;
    {
        const QSignalBlocker block(m_noteTextView);
        QTextDocument* document = m_noteTextView->document();
        QTextCursor all(document);
        all.select(QTextCursor::Document);
        all.setCharFormat(QTextCharFormat());
        // The plain text has one character for each document position, line ends included, so
        // offsets found in it serve as cursor positions: a match with start 4 and length 5 selects
        // positions 4 to 9.
        const QString text = document->toPlainText();
        QTextCharFormat link;
        link.setAnchor(true);
        link.setForeground(m_noteTextView->palette().brush(QPalette::Link));
        link.setFontUnderline(true);
        for (const NoteDataDetector::Match& match : NoteDataDetector::detect(text)) {
            QTextCursor cursor(document);
            cursor.setPosition(int(match.start));
            cursor.setPosition(int(match.start + match.length), QTextCursor::KeepAnchor);
            link.setAnchorHref(match.url.toString(QUrl::FullyEncoded));
            link.setToolTip(match.url.toDisplayString());
            // Merging sets just the link properties and leaves the other formats of the text
            // alone.
            cursor.mergeCharFormat(link);
        }
        // The format changes entered the undo history; left there, an undo would take back link
        // marks. Earlier typing can no longer be undone either.
        document->clearUndoRedoStacks();
    }
    m_noteTextView->viewport()->update();
    m_detectingData = false;
}

// Strips the link formats but leaves m_dataDetectionEnabled alone, so rescan() can bring the links
// back when editing ends.
void OLNoteViewController::turnOffDataDetection() {
    m_detectingData = true;
    {
        const QSignalBlocker block(m_noteTextView);
        QTextCursor all(m_noteTextView->document());
        all.select(QTextCursor::Document);
        all.setCharFormat(QTextCharFormat());
        m_noteTextView->document()->clearUndoRedoStacks();
    }
    applyControls();
    m_noteTextView->viewport()->update();
    m_detectingData = false;
}

// Reads the links back from the formats rather than from a stored list. A fragment is a run of
// text with one format, so each linked run gives one address.
QList<QUrl> OLNoteViewController::detectedLinks() const {
    QList<QUrl> links;
    for (QTextBlock block = m_noteTextView->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                links.append(QUrl(it.fragment().charFormat().anchorHref()));
    return links;
}

void OLNoteViewController::openLink(const QString& href) {
    const QUrl url(href);
    // Only what the desktop opens safely: web and mail addresses.
    if (!MVBundledURLHandler::isOpenableURL(url)) {
        // Only the scheme is logged, so the address written in the note stays out of the log.
        qCInfo(lcEditor) << "The note's link is not opened:" << url.scheme();
        return;
    }
    (m_urlHandler ? *m_urlHandler : MVBundledURLHandler::sharedHandler()).openURL(url);
}

// The find bar.

void OLNoteViewController::activateSearchInNoteField() {
    m_searchInNoteBox->show();
    m_searchInNoteField->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, typing replaces it, while Return alone goes on with the same
    // search.
    m_searchInNoteField->selectAll();
}

// The text and the find state stay, so after reopening the bar Return continues from the current
// selection.
void OLNoteViewController::dismissSearchInNoteField() {
    m_searchInNoteBox->hide();
    m_noteTextView->setFocus();
}

// Selects the first match at or after `from`. When the text is empty or not found, the selection
// stays as it was, and the caller decides where the cursor goes.
bool OLNoteViewController::selectMatch(int from) {
    const QString text = m_searchInNoteField->text();
    if (text.isEmpty())
        return false;
    const QTextCursor match = m_noteTextView->document()->find(text, from);
    if (match.isNull())
        return false;
    m_noteTextView->setTextCursor(match);
    m_noteTextView->ensureCursorVisible();
    return true;
}

// New text is searched from the top, unchanged text from the end of the selection. With a single
// match at 0 to 2, the first Return selects it; the second finds nothing further, shows it again
// and clears the flag; the third leaves the cursor at 0 with nothing selected; the fourth finds
// the match anew.
void OLNoteViewController::searchInNote() {
    const QString text = m_searchInNoteField->text();
    setTabOrder(m_searchInNoteField, text.isEmpty() ? static_cast<QWidget*>(this) : m_noteTextView);
    bool found = false;
    if (text != m_searchInNoteString) {
        m_foundResultInNoteSearch = false;
        m_searchInNoteString = text;
        found = selectMatch(0);
    } else {
        // Starting at the end of the selection keeps the current match from being found again. It
        // also means that a cursor moved by hand moves the start of the search.
        const int end = m_noteTextView->textCursor().selectionEnd();
        found = end <= m_noteTextView->document()->characterCount() && selectMatch(end);
    }
    if (found) {
        m_foundResultInNoteSearch = true;
        return;
    }
    // No further match: the insertion point goes to the start; after a match the first one is
    // shown again.
    QTextCursor start(m_noteTextView->document());
    m_noteTextView->setTextCursor(start);
    if (m_foundResultInNoteSearch)
        selectMatch(0);
    m_foundResultInNoteSearch = false;
}

void OLNoteViewController::showSearchHit(const QString& text) {
    m_searchInNoteBox->show();
    m_searchInNoteField->setText(text);
    // If this text was searched before, searchInNote() goes on from the cursor; at position 0 it
    // finds the first match in that case too.
    m_noteTextView->setTextCursor(QTextCursor(m_noteTextView->document()));
    searchInNote();
}

void OLNoteViewController::applyControls() {
    QFont font = preferredFont();
    font.setPointSize(NoteFontPointSize);
    m_noteTextView->setFont(font);
    // An empty text has no direction of its own and would count as left to right, so an empty note
    // keeps the direction it has.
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
    // This runs after every typed change; leaving early avoids setting the option, and laying out
    // the document, each time.
    if (option.textDirection() == direction)
        return;
    option.setTextDirection(direction);
    // Leading means left for left-to-right text and right for right-to-left text.
    option.setAlignment(Qt::AlignLeading);
    document->setDefaultTextOption(option);
}

// Editing.

void OLNoteViewController::beginEditing() {
    m_editing = true;
    const DMFieldPtr note = m_entry ? m_entry->noteField() : DMFieldPtr();
    m_originalText = note ? note->value() : QString();
    // Links go while the note is still read only; otherwise a link could keep its old address
    // while its text is being changed.
    turnOffDataDetection();
    // This also restores the editor's own interaction flags, which removes the link flags set for
    // reading.
    m_noteTextView->setReadOnly(false);
    m_noteTextView->viewport()->setCursor(Qt::IBeamCursor);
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
    // Here the signal goes out before m_editing is set, in startEditing() after it, so a receiver
    // cannot rely on isEditing() during the signal.
    setClickEditing(true);
    beginEditing();
}

// Copies the whole text into the entry at each change. Nothing is written to the store yet: the
// flag set at the end tells saveChanges() that there is something to write.
void OLNoteViewController::textDidChange() {
    if (!m_editing || !m_entry || m_detectingData)
        return;
    DMFieldPtr note = m_entry->noteField();
    if (!note) {
        // A note stored without its text field gets one, so the typing is kept.
        try {
            note = DMFieldPtr::create(DMType::findOrCreateTypeWithName(QStringLiteral("Note"), DMModeNoteMode, false));
        } catch (const DataModelException& error) {
            qCWarning(lcEditor) << "Making the note's field failed:" << error.what();
            // The typed text then remains only in the view; the next change tries to make the
            // field again and copies the full text.
            return;
        }
        note->setEndSessionWhenSaving(false);
        m_entry->addFieldObject(note);
    }
    // The value comes first because the entry's name is taken from the field's title.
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
    // Replaces a selection, if there is one. The change is signalled like typing, so
    // textDidChange() stores it and starts the autosave; the edit block makes it one undo step.
    cursor.insertText(password);
    cursor.endEditBlock();
    m_noteTextView->setTextCursor(cursor);
}

// A running timer is left alone, so steady typing cannot put the save off: with changes at 0 and 4
// seconds, the save comes at 5 seconds, not at 9.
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
    // With the timer gone, autosaveTimer() returns null and the next typed change makes a new one.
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
    // Cleared first, as rescan() below marks links only when m_editing is false.
    m_editing = false;
    m_noteTextView->setReadOnly(true);
    m_noteTextView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                            Qt::LinksAccessibleByKeyboard | Qt::LinksAccessibleByMouse);
    rescan();
    setClickEditing(false);
    if (QWidget* focused = window()->focusWidget())
        focused->clearFocus();
    stopAutosaveTimer();
    // Otherwise an undo could reach back into the edit that has just ended.
    m_noteTextView->document()->clearUndoRedoStacks();
    saveChanges(true, completion);
    // The owner and the completion have been called by now, so neither may destroy this controller
    // during saveChanges().
    m_noteTextView->setFocus();
}

// Saves what changed since the last save; with `endSession` then ends the session, also
// when nothing was written. The owner hears of it in every case.
void OLNoteViewController::saveChanges(bool endSession, const std::function<void()>& completion) {
    if (m_editingHasTakenPlace && m_entry) {
        try {
            m_entry->save();
            // Cleared only once save() has returned, so a failure leaves the change pending, and
            // before the owner is told, so a save started from that call does not write the entry
            // twice.
            m_editingHasTakenPlace = false;
            if (editingDelegate())
                editingDelegate()->editingViewControllerDidUpdateEntry(this, m_entry);
        } catch (const DataModelException& error) {
            // Still to be saved: the next save tries again.
            qCWarning(lcEditor) << "Saving the note failed:" << error.what();
        }
    }
    // Autosave and a change of entry pass false and leave the session open. A failed save does not
    // prevent the end of the session.
    if (endSession)
        if (DMSession* session = DMSession::current())
            session->endSession();
    if (editingDelegate())
        editingDelegate()->editingViewControllerDidFinishSavingEntry(this, m_entry);
    if (completion)
        completion();
}

// Signals real changes only, so setEntry() and the end of editing can call it without knowing the
// present state.
void OLNoteViewController::setClickEditing(bool on) {
    if (m_clickEditing == on)
        return;
    m_clickEditing = on;
    emit clickEditingChanged(on);
}
