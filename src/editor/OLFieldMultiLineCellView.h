#pragma once

#include "editor/OLFieldCellView.h"

class OLNonEditableSecureTextField;
class QPlainTextEdit;

// The value cell of a note and of any value of several lines: the text on as many lines as it
// has (the row grows with it), typed into with Return starting a new line. A masked value
// shows masked outside editing, as in the plain value cell.
class OLFieldMultiLineCellView : public OLFieldCellView {
    Q_OBJECT
public:
    explicit OLFieldMultiLineCellView(QWidget* parent = nullptr);

    QPlainTextEdit* textView() const { return m_textView; }
    OLNonEditableSecureTextField* secureTextField() const { return m_secureTextField; }

    bool displayedMasked() const { return m_displayedMasked; }
    void setDisplayedMasked(bool masked);
    void setIsEditing(bool editing) override;

protected:
    void fieldValueChanged() override;

private:
    void applyVisibility();

    QPlainTextEdit* m_textView;
    OLNonEditableSecureTextField* m_secureTextField;
    bool m_displayedMasked = false;
};
