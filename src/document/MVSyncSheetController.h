#pragma once

#include "document/OLSheetController.h"

#include <QPointer>

class MVSyncController;
class QLabel;
class QProgressBar;
class QPushButton;

// The sheet a manual sync shows over the main window: the operation, the transport's step,
// the progress and Cancel, which asks the controller to stop at its next step.
class MVSyncSheetController : public OLSheetController {
    Q_OBJECT
public:
    explicit MVSyncSheetController(MVSyncController* controller, QObject* parent = nullptr);

    QLabel* titleLabel() { return m_titleLabel; }
    QLabel* messageLabel() { return m_messageLabel; }
    QLabel* deltaLabel() { return m_deltaLabel; }
    QProgressBar* progressBar() { return m_progressBar; }
    QPushButton* cancelButton() { return m_cancelButton; }

    // Shows the operation's title and resets the bar.
    void prepareForOperation(const QString& title);

signals:
    void cancelRequested();

protected:
    void buildContent(QDialog* sheet) override;

private:
    void updateProgress();

    QPointer<MVSyncController> m_controller;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    QLabel* m_deltaLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
