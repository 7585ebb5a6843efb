#pragma once

#include "OLEditingViewController.h"

class QLineEdit;
class QListWidget;

// A plain entry editor for the detail pane: the entry's name (editable while editing) and
// its field labels. The main window uses it until it is handed the full entry editor.
class PlainEntryView : public OLEditingViewController {
    Q_OBJECT
public:
    explicit PlainEntryView(QWidget* parent = nullptr);

    DMEntryPtr entry() const override { return m_entry; }
    void setEntry(const DMEntryPtr& entry) override;
    void startEditing() override;
    void stopEditing() override;
    bool isEditing() const override { return m_editing; }

    QLineEdit* nameField() const { return m_nameField; }
    QListWidget* fieldsView() const { return m_fieldsView; }

private:
    void showEntry();

    DMEntryPtr m_entry;
    QLineEdit* m_nameField;
    QListWidget* m_fieldsView;
    bool m_editing = false;
};
