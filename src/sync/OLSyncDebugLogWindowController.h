#pragma once

#include "platform/corekeyloft/MVRollingLogDelegate.h"
#include "util/WindowController.h"

#include <QMutex>
#include <QStringList>

#include <memory>

class QTimer;
namespace Ui {
class OLSyncDebugLogWindowController;
}

// The sync debug log window: the sync log's file or the live log (gathered as it is written
// and shown once a second), and the error logs, which can be read, copied and deleted.
class OLSyncDebugLogWindowController : public WindowController, public MVRollingLogDelegate {
    Q_OBJECT
public:
    explicit OLSyncDebugLogWindowController(QObject* parent = nullptr);
    ~OLSyncDebugLogWindowController() override;

    Ui::OLSyncDebugLogWindowController* ui() const { return m_ui.get(); }
    bool displayingFileLogContents() const { return m_displayingFile; }
    QStringList errorLogFiles() const { return m_errorLogFiles; }
    bool isStreaming() const;

    // Any thread: kept until the next flush.
    void appendTextToRollingLog(const QString& text) override;
    void flushRollingLog();

    // The parts of the window that show one view or another.
    enum View { LogView = 0, ErrorListView = 1, ErrorLogView = 2 };
    View currentView() const;
    void showErrorLog(const QString& fileName);
    void deleteErrorLog(const QString& fileName);

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewWillAppear();
    void viewWillDisappear();
    void setStreaming(bool on);
    void showFileContents();
    void setView(View view);
    void reloadErrorLogs();

    std::unique_ptr<Ui::OLSyncDebugLogWindowController> m_ui;
    QObject* m_root = nullptr;
    QTimer* m_flushTimer = nullptr;
    QMutex m_holderLock;
    QString m_rollingLogHolder;
    QStringList m_errorLogFiles;
    bool m_displayingFile = false;
};
