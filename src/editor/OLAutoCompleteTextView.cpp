/*
 * Drives completion for one line edit. Typing starts a delayed request to the loader, whose answer
 * display() shows in a pop-up; a row chosen there is written into the editor with the untyped part
 * selected, and the event filter keeps, cancels or strips it on later keys and on loss of focus.
 * The typed text, the typing flag and the offered suffix describe the current edit and are cleared
 * together when it ends. Each request takes a new generation number, and an answer with an older
 * number is dropped. Typing has one undo step of its own, tried before the undo stack.
 */
#include "editor/OLAutoCompleteTextView.h"

#include "editor/MVAutoCompleteSuggestionLoader.h"
#include "editor/OLAutoCompleteRows.h"
#include "editor/OLAutoCompleteWindowController.h"
#include "platform/foundation/UserDefaults.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QUndoStack>

namespace {
const QString PwnedDetectionKey = QStringLiteral("OLPreferenceEnablePwnedDetection");
} // namespace

OLAutoCompleteTextView::OLAutoCompleteTextView(QLineEdit* editor, DMFieldPtr field,
                                               MVAutoCompleteSuggestionLoader* loader, QUndoStack* undoStack,
                                               QObject* parent)
    : QObject(parent), m_editor(editor), m_editorObject(editor), m_field(std::move(field)), m_loader(loader),
      m_undoStack(undoStack), m_pwnedWarningsTimer(new QTimer(this)), m_pwnedLoadingTimer(new QTimer(this)) {
    // Both timers fire once per start and are started anew at each edit of a password, so they run
    // out only after a pause in typing.
    m_pwnedWarningsTimer->setSingleShot(true);
    m_pwnedWarningsTimer->setInterval(PwnedWarningsDelayMs);
    m_pwnedLoadingTimer->setSingleShot(true);
    m_pwnedLoadingTimer->setInterval(PwnedLoadingDelayMs);
    // The breach check, once the user stopped typing.
    connect(m_pwnedWarningsTimer, &QTimer::timeout, this, [this] {
        // The preference is asked again because it may have been turned off since the timer
        // started.
        if (!breachCheckOn() || !m_field)
            return;
        // Taken over without raising it: the breach check belongs to the request of the last
        // keystroke, and the next keystroke makes both stale.
        const quint64 generation = m_generation;
        // The answer may come after the cell (and this object with it) has gone.
        const QPointer<OLAutoCompleteTextView> self(this);
        // Turned on around this call alone; by the time a later answer arrives the flag is off
        // again.
        m_loader->setShowPwnedWarnings(true);
        m_loader->loadPasswordRows(m_initialTypedText, [self, generation](const MVCompletionResults& rows) {
            if (self && generation == self->m_generation && self->m_editor)
                self->display(OLAutoCompleteRows::Password, rows, true);
        });
        m_loader->setShowPwnedWarnings(false);
    });
    connect(m_pwnedLoadingTimer, &QTimer::timeout, this, [this] {
        if (!breachCheckOn())
            return;
        MVCompletionResult loading;
        loading.type = MVCompletionResult::Status;
        loading.value = tr("Loading...");
        // The flag makes the password list treat this row as the breach row, so it stands under
        // the first title until the result replaces it.
        loading.isPwnedWarning = true;
        MVCompletionResults rows = m_regularCompletionsDisplaying;
        rows.prepend(loading);
        display(OLAutoCompleteRows::Password, rows, true);
    });
    editor->installEventFilter(this);
    // QLineEdit sends textEdited for the user's changes but not for setText(), so suggestions
    // written by this class do not start new requests.
    connect(editor, &QLineEdit::textEdited, this, &OLAutoCompleteTextView::textEdited);
}

OLAutoCompleteTextView::~OLAutoCompleteTextView() {
    closeWindow();
}

bool OLAutoCompleteTextView::breachCheckOn() const {
    // Read from the defaults at each call, so a changed preference takes effect without a new
    // view.
    return UserDefaults::standard().boolForKey(PwnedDetectionKey);
}

void OLAutoCompleteTextView::textEdited(const QString& text) {
    // Typing replaced the offered rest (it was selected), so what stands is what was typed.
    m_suggestionSuffix.clear();
    m_initialTypedText = text;
    m_typing = true;
    // With nothing typed there is nothing to complete, except in a helper-agent field, which
    // offers its templates anyway. Raising the generation drops a request still under way, which
    // would otherwise open the pop-up again.
    if (text.isEmpty() && !m_field->isSWKAction()) {
        invalidateTimers();
        closeWindow();
        ++m_generation;
        return;
    }
    triggerAutoCompleteWithPwnedTimerForText(text);
}

void OLAutoCompleteTextView::triggerAutoCompleteWithPwnedTimerForText(const QString& text) {
    invalidateTimers();
    m_loader->setShowPwnedWarnings(false);
    triggerAutoCompleteForText(text);
    if (m_field && m_field->isPassword() && breachCheckOn()) {
        m_pwnedWarningsTimer->start();
        m_pwnedLoadingTimer->start();
    }
}

void OLAutoCompleteTextView::triggerAutoCompleteForText(const QString& text) {
    // A new number makes earlier delays and answers stale. If "a" takes 7 and "ab" takes 8 before
    // the delay is over, the first timer finds 7 against 8 and returns, and one load is made, for
    // "ab".
    const quint64 generation = ++m_generation;
    QTimer::singleShot(DebounceMs, this, [this, text, generation] {
        // A later keystroke has asked again.
        if (generation != m_generation || !m_editor || m_initialTypedText != text)
            return;
        // Passwords pass even when the field does not support completion, since their list shows
        // warnings.
        if (!m_field || (!m_field->supportsAutoComplete() && !m_field->isPassword()))
            return;
        // The helper-agent test comes first, so it wins for a field that is also a password.
        const int type = m_field->isSWKAction()  ? OLAutoCompleteRows::HelperAgentAction
                         : m_field->isPassword() ? OLAutoCompleteRows::Password
                                                 : OLAutoCompleteRows::Standard;
        const QPointer<OLAutoCompleteTextView> self(this);
        // The generation is tested again when the answer comes, since a load can outlast the next
        // keystroke.
        m_loader->loadDataForCompleteType(type, *m_field, text,
                                          [self, type, generation](const MVCompletionResults& rows) {
                                              if (self && generation == self->m_generation && self->m_editor)
                                                  self->display(type, rows, false);
                                          });
    });
}

void OLAutoCompleteTextView::display(int completeType, const MVCompletionResults& rows, bool breachRow) {
    // Built at the first answer and used again until closeWindow(), so the selection signal is
    // connected once per pop-up.
    if (!m_window) {
        m_window = new OLAutoCompleteWindowController(m_editor->window(), false);
        m_window->setObjectName(QStringLiteral("autoCompleteWindow"));
        connect(m_window, &OLAutoCompleteWindowController::suggestionSelectionChanged, this,
                &OLAutoCompleteTextView::suggestionSelectionChanged);
    }
    // Kept for the loading timer, which shows these rows again with its own row in front.
    m_regularCompletionsDisplaying = rows;
    const bool on = breachCheckOn();
    const MVCompletionResults templates = completeType == OLAutoCompleteRows::HelperAgentAction
                                              ? MVAutoCompleteSuggestionLoader::fillTemplateRows()
                                              : MVCompletionResults();
    // An empty answer closes only the standard list. A password still gets its placeholder row,
    // and the helper agent has its templates.
    if (completeType == OLAutoCompleteRows::Standard && rows.isEmpty()) {
        m_window->close();
        return;
    }
    m_window->display(m_editor, completeType, rows, templates, on, breachRow);
}

void OLAutoCompleteTextView::suggestionSelectionChanged(const QString& value, bool final) {
    // Outside an edit m_typing is false, and a selection change that arrives then must not
    // overwrite the editor.
    if (value.isEmpty() || !m_editor || !m_typing)
        return;
    const QString typed = m_initialTypedText;
    if (value.startsWith(typed, Qt::CaseInsensitive)) {
        // What was typed stays as typed; the rest is offered, selected, after the caret.
        m_suggestionSuffix = value.mid(typed.size());
        // With "ne" typed and "New York" chosen, the editor shows "new York" and "w York" is
        // selected, so the next character typed replaces the offer.
        m_editor->setText(typed + m_suggestionSuffix);
        m_editor->setSelection(int(typed.size()), int(m_suggestionSuffix.size()));
    } else {
        // A value that does not begin with the typed text replaces it whole, and all of it counts
        // as offered.
        m_suggestionSuffix = value;
        m_editor->setText(value);
        m_editor->selectAll();
    }
    // The editor must hold the whole value by now, because acceptSuggestion() stores the editor's
    // text in the field.
    if (final) {
        acceptSuggestion();
        emit suggestionAccepted();
    }
}

void OLAutoCompleteTextView::acceptSuggestion() {
    if (!m_editor)
        return;
    // The field is written only when something was offered. Otherwise accepting just ends the
    // suggestion state and closes the pop-up.
    if (!m_suggestionSuffix.isEmpty() && m_field) {
        m_field->setValue(m_editor->text());
        m_editor->deselect();
        m_editor->setCursorPosition(int(m_editor->text().size()));
    }
    m_initialTypedText.clear();
    // Cleared before the pop-up closes, so that a selection change sent while it closes is
    // ignored.
    m_typing = false;
    m_suggestionSuffix.clear();
    invalidateTimers();
    closeWindow();
}

void OLAutoCompleteTextView::removeSuggestionSuffix() {
    if (m_suggestionSuffix.isEmpty() || !m_editor)
        return;
    const QString text = m_editor->text();
    if (text.endsWith(m_suggestionSuffix))
        m_editor->setText(text.left(text.size() - m_suggestionSuffix.size()));
    else if (m_suggestionSuffix == text)
        m_editor->setText(m_initialTypedText);
    m_suggestionSuffix.clear();
}

void OLAutoCompleteTextView::cancelSuggestion() {
    invalidateTimers();
    // Has to run before the typed text is cleared below. setText() also removes the offered part.
    if (m_typing && m_editor)
        m_editor->setText(m_initialTypedText);
    m_initialTypedText.clear();
    m_typing = false;
    m_suggestionSuffix.clear();
    // Keeps an answer still on its way from showing the pop-up again. The window is only hidden,
    // so the next display() can use it again.
    ++m_generation;
    if (m_window)
        m_window->hide();
}

void OLAutoCompleteTextView::invalidateTimers() {
    m_pwnedWarningsTimer->stop();
    m_pwnedLoadingTimer->stop();
}

void OLAutoCompleteTextView::closeWindow() {
    if (!m_window)
        return;
    m_window->close();
    // Deletion is put off because this can run inside the pop-up's own signal: a final choice
    // leads through acceptSuggestion() to here. Clearing the pointer makes the next display()
    // build a new window.
    m_window->deleteLater();
    m_window = nullptr;
}

void OLAutoCompleteTextView::textReplacedByUndo(const QString& text) {
    // setText() does not send textEdited, so the state that typing would have set is set here by
    // hand, and the field gets the text at once.
    m_suggestionSuffix.clear();
    m_editor->setText(text);
    if (m_field)
        m_field->setValue(text);
    // As after a deletion: the list follows the text, or closes.
    m_initialTypedText = text;
    m_typing = true;
    // Only a password that is not empty asks for new rows, since its warnings depend on the text.
    // For the rest the list is hidden and pending answers are dropped.
    if (m_field && m_field->isPassword() && !text.isEmpty()) {
        triggerAutoCompleteWithPwnedTimerForText(text);
    } else {
        invalidateTimers();
        ++m_generation;
        if (m_window)
            m_window->hide();
    }
}

void OLAutoCompleteTextView::undo() {
    // An empty saved text still counts as a step, since the test is whether a text was saved.
    // After typing "abc" into an empty field, Undo empties it and keeps "abc" for Redo. Only
    // without a saved text does the undo stack get its turn.
    if (m_editor && m_undoText) {
        m_redoText = m_editor->text();
        const QString text = *m_undoText;
        m_undoText.reset();
        textReplacedByUndo(text);
    } else if (m_undoStack && m_undoStack->canUndo()) {
        m_undoStack->undo();
    } else {
        QApplication::beep();
    }
}

void OLAutoCompleteTextView::redo() {
    if (m_editor && m_redoText) {
        // The mirror of undo(): the current text becomes the undo text, so the two can be swapped
        // back and forth.
        m_undoText = m_editor->text();
        const QString text = *m_redoText;
        m_redoText.reset();
        textReplacedByUndo(text);
    } else if (m_undoStack && m_undoStack->canRedo()) {
        m_undoStack->redo();
    } else {
        QApplication::beep();
    }
}

QString OLAutoCompleteTextView::undoTitle() const {
    // Asks in the same order as undo(), typing first and then the stack, so the title fits the
    // step to be undone. With neither, it is empty.
    if (m_undoText)
        return tr("Undo Typing");
    return m_undoStack && m_undoStack->canUndo() ? tr("Undo %1").arg(m_undoStack->undoText()) : QString();
}

QString OLAutoCompleteTextView::redoTitle() const {
    if (m_redoText)
        return tr("Redo Typing");
    return m_undoStack && m_undoStack->canRedo() ? tr("Redo %1").arg(m_undoStack->redoText()) : QString();
}

void OLAutoCompleteTextView::endEditing() {
    // A suggestion shown but not kept goes; what was typed stays.
    if (!m_suggestionSuffix.isEmpty())
        removeSuggestionSuffix();
    m_initialTypedText.clear();
    m_typing = false;
    m_suggestionSuffix.clear();
    // The saved texts belong to one edit. Once they are gone, Undo and Redo go to the undo stack.
    m_undoText.reset();
    m_redoText.reset();
    // Without this, an answer arriving after the focus has left would open the pop-up again.
    ++m_generation;
    invalidateTimers();
    closeWindow();
}

bool OLAutoCompleteTextView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_editorObject)
        return QObject::eventFilter(watched, event);
    // Null while the line edit is being destroyed (its widget destructor still sends events).
    const auto* editor = qobject_cast<const QLineEdit*>(watched);
    if (!editor || editor->isReadOnly())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // A helper-agent field offers its templates without typing.
        if (m_field && m_field->isSWKAction()) {
            // The text already there is taken as typed, and m_typing must be set, or a template
            // chosen from the list would be ignored.
            m_initialTypedText = m_editor->text();
            m_typing = true;
            triggerAutoCompleteForText(m_initialTypedText);
        }
        break;
    case QEvent::FocusOut:
        // The pop-up taking the window activation (where the window manager gives it) ends nothing.
        if (m_window && QApplication::activeWindow() == m_window)
            break;
        endEditing();
        break;
    case QEvent::ShortcutOverride: {
        // Undo and Redo stay here rather than going to a menu command.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            // An accepted ShortcutOverride makes Qt deliver the key as a normal KeyPress, which is
            // where undo() and redo() are called.
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool windowShown = m_window && m_window->isVisible();
        if (key->matches(QKeySequence::Undo)) {
            undo();
            return true;
        }
        if (key->matches(QKeySequence::Redo)) {
            redo();
            return true;
        }
        // The text before the first keystroke of the edit, for Undo.
        if (!m_undoText && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            // The filter sees the key before the editor does, so this is still the old text. An
            // offered rest is cut off, as the user never typed it.
            QString before = m_editor->text();
            if (!m_suggestionSuffix.isEmpty() && before.endsWith(m_suggestionSuffix))
                before.chop(m_suggestionSuffix.size());
            m_undoText = before;
        }
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The suggestion is kept; the key then ends the edit as usual.
            if (!m_suggestionSuffix.isEmpty() || windowShown)
                acceptSuggestion();
            break;
        case Qt::Key_Escape:
            // Only a suggestion or the pop-up: otherwise Escape cancels the edit as it always does.
            if (!m_suggestionSuffix.isEmpty() || windowShown) {
                cancelSuggestion();
                return true;
            }
            break;
        case Qt::Key_Down:
        case Qt::Key_Up:
            // A password's list holds warnings rather than values to choose, so there the arrow
            // keys go on to the editor.
            if (windowShown && m_field && !m_field->isPassword()) {
                key->key() == Qt::Key_Down ? m_window->selectNextRow() : m_window->selectPreviousRow();
                return true;
            }
            break;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // The offered rest goes first; the key then deletes what was typed.
            if (!m_suggestionSuffix.isEmpty()) {
                removeSuggestionSuffix();
                // Puts the caret behind the typed text, so that Backspace takes its last
                // character.
                m_editor->setCursorPosition(int(m_editor->text().size()));
            }
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
