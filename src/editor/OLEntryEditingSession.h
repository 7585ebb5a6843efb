#pragma once

#include <QObject>

class DMField;
class OLEntryViewController;

// The editing session of an entry editor: switching editing mode on and off, the saves, and the
// count of changes since the last save. While editing, the entry, its fields and its attachments
// keep the sync session open as they save; the end of editing saves the entry once, which ends
// the session, also when that save has nothing left to write. Owned by its entry editor, whose
// entry, editing flag and views it works on.
class OLEntryEditingSession : public QObject {
public:
    // A child of `view`.
    explicit OLEntryEditingSession(OLEntryViewController& view);

    void startEditing();
    void stopEditing();
    void setIsEditing(bool editing);
    // Answers whether the entry was written.
    bool saveEntry();
    bool isEditingField() const;

    quint64 numberOfChangesMade() const { return m_numberOfChangesMade; }
    void countChange() { ++m_numberOfChangesMade; }
    // The entry reported a changed field: counts it, and notes a password or PIN changed during
    // this edit.
    void fieldDidChange(const DMField& field);

private:
    OLEntryViewController& m_view;
    quint64 m_numberOfChangesMade = 0;
    bool m_updatedPasswordsDuringEditing = false;
    bool m_updatedPINSDuringEditing = false;
};
