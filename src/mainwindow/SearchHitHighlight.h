#pragma once

#include <QFrame>

// The blue frame that marks the field a search matched, fading out over one second.
class SearchHitHighlight : public QFrame {
    Q_OBJECT
public:
    // Frames row `fieldIndex` of the editor's "fieldsView" list, or its "nameField" when the
    // index is negative; nothing when the editor has neither.
    static SearchHitHighlight* flash(QWidget* editor, int fieldIndex);

private:
    explicit SearchHitHighlight(QWidget* parent);
};
