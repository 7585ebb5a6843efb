#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>

class QProgressBar;
class QWidget;

// The bracket around a long operation (paste, delete, the end of an edit): the content
// area takes no input, a progress bar turns and auto-lock is paused. A finish without a
// start only restarts auto-lock (through the registered application delegate); two starts and one finish leave nothing
// blocked.
class BlockingOperation : public QObject {
    Q_OBJECT
public:
    BlockingOperation(QWidget* contentView, QProgressBar* progressBar, QObject* parent = nullptr);

    bool inProgress() const { return m_inProgress.load(); }

    void start();
    void finish();

signals:
    // The toolbar and menus revalidate.
    void stateChanged(bool blocking);

private:
    QWidget* m_contentView;
    QProgressBar* m_progressBar;
    QPointer<QWidget> m_responderBefore;
    std::atomic<bool> m_inProgress{false};
};
