#pragma once

#include "platform/datamodel/DMField.h"
#include "editor/MVCompletionResult.h"

#include <QObject>
#include <QPointer>

#include <optional>

class MVAutoCompleteSuggestionLoader;
class OLAutoCompleteWindowController;
class QLineEdit;
class QTimer;
class QUndoStack;

// Completion for a value cell's text field while the user types: the rest of a value that
// other fields of the label hold is offered after the caret (selected, so typing on replaces
// it), helper-agent fields offer fill templates, and password fields list their weakness
// warnings and, when the user allowed it, the breach check, in a pop-up below the field.
// Tab or Return keeps a suggestion, Escape puts back what was typed. Undo right after typing
// puts back the text from before the first keystroke (Redo the typed text); otherwise Undo and
// Redo are the editor's.
class OLAutoCompleteTextView : public QObject {
    Q_OBJECT
public:
    static constexpr int DebounceMs = 200;
    static constexpr int PwnedWarningsDelayMs = 1500;
    static constexpr int PwnedLoadingDelayMs = 1000;

    OLAutoCompleteTextView(QLineEdit* editor, DMFieldPtr field, MVAutoCompleteSuggestionLoader* loader,
                           QUndoStack* undoStack = nullptr, QObject* parent = nullptr);
    ~OLAutoCompleteTextView() override;

    DMFieldPtr field() const { return m_field; }
    QLineEdit* editor() const { return m_editor; }
    // The pop-up while one exists, else null.
    OLAutoCompleteWindowController* autoCompleteWindowController() const { return m_window; }
    QString initialTypedText() const { return m_initialTypedText; }
    QString suggestionSuffix() const { return m_suggestionSuffix; }

    // Asks again for `text` now, and for a password field starts the breach timers.
    void triggerAutoCompleteWithPwnedTimerForText(const QString& text);
    // A row of the list was selected (not final: a preview) or clicked (final).
    void suggestionSelectionChanged(const QString& value, bool final);
    // One step of typing undone or redone; otherwise the editor's undo stack, else a beep.
    void undo();
    void redo();
    // "Undo Typing" / "Redo Typing" while a typing step is remembered, else the stack's title;
    // empty when nothing can be undone or redone.
    QString undoTitle() const;
    QString redoTitle() const;

signals:
    // A suggestion was kept: the edit ends with it.
    void suggestionAccepted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited(const QString& text);
    void triggerAutoCompleteForText(const QString& text);
    void display(int completeType, const MVCompletionResults& rows, bool breachRow);
    void removeSuggestionSuffix();
    void acceptSuggestion();
    void cancelSuggestion();
    void invalidateTimers();
    void closeWindow();
    void endEditing();
    bool breachCheckOn() const;
    void textReplacedByUndo(const QString& text);

    QPointer<QLineEdit> m_editor;
    // The watched line edit as a plain object: events still arrive while it is being destroyed,
    // when it may no longer be looked at as a line edit.
    QObject* m_editorObject = nullptr;
    DMFieldPtr m_field;
    MVAutoCompleteSuggestionLoader* m_loader;
    QPointer<QUndoStack> m_undoStack;
    std::optional<QString> m_undoText;
    std::optional<QString> m_redoText;
    OLAutoCompleteWindowController* m_window = nullptr;
    QString m_initialTypedText;
    bool m_typing = false;
    QString m_suggestionSuffix;
    QTimer* m_pwnedWarningsTimer;
    QTimer* m_pwnedLoadingTimer;
    MVCompletionResults m_regularCompletionsDisplaying;
    // Drops the answers of requests made before the last keystroke.
    quint64 m_generation = 0;
};
