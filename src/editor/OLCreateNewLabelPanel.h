#pragma once

#include "platform/datamodel/DMMode.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The New Label panel of the entry editor: a name, a mode, whether values are masked, and an
// error text. Its Done button asks the editor to make the label; the editor hides the panel.
class OLCreateNewLabelPanel : public QDialog {
    Q_OBJECT
public:
    explicit OLCreateNewLabelPanel(QWidget* parent = nullptr);

    // Offers `modes` in their order and selects the plain-text one (the first when none is).
    void setModes(const QList<DMModePtr>& modes);
    // Empties the name, hides the error and shows the panel.
    void present();

    QLineEdit* createLabelNameField() const { return m_nameField; }
    QComboBox* createLabelModeButton() const { return m_modeButton; }
    QCheckBox* createLabelMaskingButton() const { return m_maskingButton; }
    QPushButton* createLabelDoneButton() const { return m_doneButton; }
    QLabel* createLabelErrorField() const { return m_errorField; }

    // The chosen mode, or none.
    DMModePtr chosenMode() const;
    int chosenModePosition() const;
    void showError(const QString& text);
    void hideError();

signals:
    void doneClicked();

private:
    QList<DMModePtr> m_modes;
    QLineEdit* m_nameField;
    QComboBox* m_modeButton;
    QCheckBox* m_maskingButton;
    QPushButton* m_doneButton;
    QLabel* m_errorField;
};
