#pragma once

#include "document/OLSheetController.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The integrity check's sheet: the status line, the problems found, Dismiss, Help and the
// sync log button. The document fills it from the checker's reports.
class OLIntegrityCheckWindow : public OLSheetController {
    Q_OBJECT
public:
    explicit OLIntegrityCheckWindow(QObject* parent = nullptr);

    QLabel* statusLabel() const { return m_statusLabel; }
    QPlainTextEdit* issuesTextView() const { return m_issuesTextView; }
    QPushButton* dismissButton() const { return m_dismissButton; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    QPushButton* integrityCheckHelpButton() const { return m_helpButton; }
    QPushButton* integrityCheckViewLogButton() const { return m_viewLogButton; }

signals:
    void dismissRequested();
    void helpRequested();
    void viewLogRequested();

protected:
    void buildContent(QDialog* sheet) override;

private:
    QLabel* m_statusLabel = nullptr;
    QPlainTextEdit* m_issuesTextView = nullptr;
    QPushButton* m_dismissButton = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QPushButton* m_helpButton = nullptr;
    QPushButton* m_viewLogButton = nullptr;
};
