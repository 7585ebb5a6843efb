#pragma once

#include "editor/OLEditingViewController.h"

#include <memory>

class MVBundledURLHandler;
class NoteTextView;
class QLineEdit;
class QToolButton;
class Timer;

// User default and notification (userInfo "value": the new setting) of link detection in notes.
inline const QString NoteDataDetectionKey = QStringLiteral("OLPreferenceNoteDataDetectionKey");

// The editor of notes (entries of type 1): the note's text in one text view, edited in
// place. Typing changes the note field and names the entry after the text; while the user
// types the note is saved every 5 seconds when it changed, keeping the sync session open;
// every end of editing saves what changed and ends the session once. While only read, web and
// e-mail addresses in the note are links (when the setting asks for it); a find bar searches
// the note.
class OLNoteViewController : public OLEditingViewController {
    Q_OBJECT
    Q_PROPERTY(bool clickEditing READ clickEditing NOTIFY clickEditingChanged)
public:
    static constexpr int AutosaveIntervalMs = 5000;
    static constexpr int NoteFontPointSize = 14;

    explicit OLNoteViewController(QWidget* parent = nullptr);
    ~OLNoteViewController() override;

    DMEntryPtr entry() const override { return m_entry; }
    // Shows another note; showing the shown one again changes nothing.
    void setEntry(const DMEntryPtr& entry) override;
    void startEditing() override;
    // Leaves editing mode (saves, ends the session); when not editing only tells the owner.
    void stopEditing() override;
    bool isEditing() const override { return m_editing; }
    void endEditingWithCompletion(std::function<void()> completion) override;
    // Inserts a generated password at the insertion point (only while editing).
    void acceptPasswordSuggestion(const QString& password);

    // True from the start of editing, by command or by a click, until editing ends; the
    // main window follows it.
    bool clickEditing() const { return m_clickEditing; }
    bool editingHasTakenPlace() const { return m_editingHasTakenPlace; }
    NoteTextView* noteTextView() const { return m_noteTextView; }
    // The repeating save while the text is typed into, or null.
    Timer* autosaveTimer() const { return m_autosaveTimer.get(); }

    // Links: shown only outside editing, and only while the setting is on.
    bool isDataDetectionEnabled() const { return m_dataDetectionEnabled; }
    void setDataDetectionEnabled(bool on);
    void detectData();
    void turnOffDataDetection();
    // The addresses marked as links now, in order.
    QList<QUrl> detectedLinks() const;
    // Opens a link through the desktop (default: the shared handler).
    void setURLHandler(MVBundledURLHandler* handler) { m_urlHandler = handler; }
    void openLink(const QString& href);

    // The find bar.
    QWidget* searchInNoteBox() const { return m_searchInNoteBox; }
    QLineEdit* searchInNoteField() const { return m_searchInNoteField; }
    void activateSearchInNoteField();
    void dismissSearchInNoteField();
    // Finds the next match of the find bar's text, ignoring case; after the last match the
    // first is shown again, then nothing, then the search starts over.
    void searchInNote();
    bool foundResultInNoteSearch() const { return m_foundResultInNoteSearch; }
    // A search of the main window matched this note: its text goes to the find bar, which
    // shows the first match.
    void showSearchHit(const QString& text);

signals:
    void clickEditingChanged(bool on);

protected:
    void fixedWidthFontPreferenceChanged(bool useFixedWidth) override;

private:
    void setClickEditing(bool on);
    void beginEditing();
    void didClickNote();
    void textDidChange();
    void startAutosaveTimer();
    void stopAutosaveTimer();
    void applyControls();
    void setWritingDirection();
    void saveChanges(bool endSession, const std::function<void()>& completion);
    void rescan();
    void buildSearchInNoteBox();
    bool selectMatch(int from);

    DMEntryPtr m_entry;
    NoteTextView* m_noteTextView;
    std::unique_ptr<Timer> m_autosaveTimer;
    QString m_originalText;
    bool m_editing = false;
    bool m_clickEditing = false;
    bool m_editingHasTakenPlace = false;
    bool m_dataDetectionEnabled = false;
    bool m_detectingData = false;
    MVBundledURLHandler* m_urlHandler = nullptr;
    QWidget* m_searchInNoteBox = nullptr;
    QLineEdit* m_searchInNoteField = nullptr;
    QString m_searchInNoteString;
    bool m_foundResultInNoteSearch = false;
};
