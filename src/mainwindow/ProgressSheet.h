#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// A sheet over the main window with a progress bar, one line of text and an OK button that
// dismisses it (shown only once the work is done). While the work runs the sheet cannot be
// closed with Escape. The import sheet also has a Cancel button, which stays disabled: an
// import cannot be stopped once queued.
class ProgressSheet : public QDialog {
    Q_OBJECT
public:
    ProgressSheet(const QString& objectName, bool withCancelButton, QWidget* window);

    QProgressBar* progressIndicator() const { return m_bar; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* buttonOK() const { return m_ok; }
    QPushButton* buttonCancel() const { return m_cancel; }

    // Window-modal over the parent window; the OK button hidden and disabled.
    void begin();
    // The OK button shown, enabled and the default (Return).
    void showOK();
    void dismiss();

    void reject() override;

signals:
    void dismissRequested();

private:
    QProgressBar* m_bar;
    QLabel* m_message;
    QPushButton* m_ok;
    QPushButton* m_cancel = nullptr;
};
