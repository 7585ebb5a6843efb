#pragma once

#include <QFrame>

class QAbstractItemView;
class QLineEdit;

// The blue frame that marks the field a search matched, fading out over one second.
class SearchHitHighlight : public QFrame {
    Q_OBJECT
public:
    // Frames row `fieldIndex` of `fields`, or `nameField` (inside `editor`) when the index is
    // negative or outside the table.
    static SearchHitHighlight* flash(QWidget* editor, QAbstractItemView* fields, QLineEdit* nameField, int fieldIndex);

private:
    explicit SearchHitHighlight(QWidget* parent);
};
