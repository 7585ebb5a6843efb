/*
 * Declares a value cell whose masked flag is a Qt property with a change signal, so that other
 * objects can follow it.
 */
#pragma once

#include "editor/OLFieldCellView.h"

class OLNonEditableSecureTextField;

// The plain value cell: the value as text, or masked in a secure field outside editing.
class OLFieldValueCellView : public OLFieldCellView {
    Q_OBJECT
    Q_PROPERTY(bool displayedMasked READ displayedMasked WRITE setDisplayedMasked NOTIFY displayedMaskedChanged)
public:
    explicit OLFieldValueCellView(QWidget* parent = nullptr);

    QLineEdit* textField() const { return m_textField; }
    OLNonEditableSecureTextField* secureTextField() const { return m_secureTextField; }

    bool displayedMasked() const { return m_displayedMasked; }
    void setDisplayedMasked(bool masked);
    void setIsEditing(bool editing) override;

signals:
    void displayedMaskedChanged(bool masked);

protected:
    void fieldValueChanged() override;

private:
    void applyVisibility();

    // Both fields are created in the constructor and not replaced afterwards, so the getters keep
    // returning the same widgets.
    QLineEdit* m_textField;
    OLNonEditableSecureTextField* m_secureTextField;
    // The masking wanted outside editing. Editing leaves it untouched, so it applies again once
    // editing ends.
    bool m_displayedMasked = false;
};
