#pragma once

class QLineEdit;

// The selection a password field hands over when the mask is toggled: the editing
// selection (with the caret at the same end) when the field is being edited, otherwise an
// empty selection at the end of the text.
struct OLMaskSelection {
    int start = 0;
    int length = 0;
    bool caretAtStart = false;

    static OLMaskSelection capture(bool editing, int textLength, int selectionStart, int selectionLength, int caret);
    static OLMaskSelection capture(const QLineEdit* field);
    void applyTo(QLineEdit* field) const;

    bool operator==(const OLMaskSelection&) const = default;
};
