#pragma once

#include "OLEditingViewController.h"

class QPlainTextEdit;

// The editor of notes (entries of type 1): the note's text in one text view. This is the
// plain form the main window hosts; saving while typing, links and the find bar come later.
class OLNoteViewController : public OLEditingViewController {
    Q_OBJECT
    Q_PROPERTY(bool clickEditing READ clickEditing NOTIFY clickEditingChanged)
public:
    explicit OLNoteViewController(QWidget* parent = nullptr);

    DMEntryPtr entry() const override { return m_entry; }
    void setEntry(const DMEntryPtr& entry) override;
    void startEditing() override;
    void stopEditing() override;
    bool isEditing() const override { return m_editing; }
    void endEditingWithCompletion(std::function<void()> completion) override;

    // True from the start of editing until it ends; the main window follows it.
    bool clickEditing() const { return m_clickEditing; }
    QPlainTextEdit* noteTextView() const { return m_noteTextView; }

signals:
    void clickEditingChanged(bool on);

private:
    void setClickEditing(bool on);
    void showNoteText();
    void saveAndEndSession();

    DMEntryPtr m_entry;
    QPlainTextEdit* m_noteTextView;
    bool m_editing = false;
    bool m_clickEditing = false;
    bool m_editingHasTakenPlace = false;
};
