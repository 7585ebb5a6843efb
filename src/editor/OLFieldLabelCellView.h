#pragma once

#include "editor/OLFieldCellView.h"

class QComboBox;
class QLabel;

// The label cell: the field's label name, and while editing a pop-up for choosing the label.
class OLFieldLabelCellView : public OLFieldCellView {
    Q_OBJECT
public:
    explicit OLFieldLabelCellView(QWidget* parent = nullptr);

    QLabel* textField() const { return m_textField; }
    QComboBox* labelPopUpButton() const { return m_labelPopUpButton; }

    // A field whose label has no name is shown with the unmasked label named "".
    void setObjectValue(const DMFieldPtr& field) override;
    void setIsEditing(bool editing) override;
    void setBackgroundStyle(BackgroundStyle style) override;
    // The labels the pop-up offers, in their order.
    void setLabels(const QList<DMTypePtr>& labels);

signals:
    // The user chose a label in the pop-up or typed a name there and confirmed it. `key` is
    // the chosen label's, or empty for a typed name that no offered label carries.
    void labelChosen(OLFieldLabelCellView* cell, const QString& key, const QString& name);
    // Tab or Return in the label box: the typed name is taken and the caret goes on to the value.
    void movedOnToValue(OLFieldLabelCellView* cell);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLabel();
    void typedNameFinished();

    QLabel* m_textField;
    QComboBox* m_labelPopUpButton;
    QList<DMTypePtr> m_labels;
};
