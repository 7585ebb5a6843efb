/*
 * Shows the sync log, either as a snapshot of its file or live, along with a list of error logs
 * that can be opened or deleted. While streaming, the logger calls appendTextToRollingLog, which
 * gathers text under a mutex, and a timer moves that text into the view through flushRollingLog.
 * setStreaming switches the logger's delegate, the button and the timer together, and
 * m_displayingFile records which kind of text the view holds. setView picks the page and the
 * buttons that go with it.
 */
#include "sync/OLSyncDebugLogWindowController.h"

#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVLogger.h"
#include "ui_OLSyncDebugLogWindowController.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

OLSyncDebugLogWindowController::OLSyncDebugLogWindowController(QObject* parent)
    : WindowController(QStringLiteral("OLSyncDebugLogWindowController"), parent),
      m_ui(std::make_unique<Ui::OLSyncDebugLogWindowController>()) {}

OLSyncDebugLogWindowController::~OLSyncDebugLogWindowController() {
    // The logger holds a plain pointer to this object, so it must be taken back before the object
    // goes.
    MVLogger::sharedLogger().setRollingLogDelegate(nullptr);
}

std::unique_ptr<QWidget> OLSyncDebugLogWindowController::loadWindow() {
    auto window = std::make_unique<QWidget>();
    m_ui->setupUi(window.get());
    window->setWindowTitle(tr("Sync Debug Log"));
    // The window owns the timer. It stays idle until setStreaming starts it.
    m_flushTimer = new QTimer(window.get());
    m_flushTimer->setInterval(1000);
    connect(m_flushTimer, &QTimer::timeout, this, &OLSyncDebugLogWindowController::flushRollingLog);
    connect(m_ui->liveSegment, &QPushButton::clicked, this, [this] {
        // File text is cleared first, so that live lines are not added below it. Live text already
        // in the view is kept.
        if (m_displayingFile) {
            m_ui->logTextView->clear();
            m_displayingFile = false;
        }
        setStreaming(true);
    });
    connect(m_ui->fileSegment, &QPushButton::clicked, this, [this] {
        // Streaming stops before the file is loaded; otherwise the next flush would add live text
        // to the file's contents.
        setStreaming(false);
        showFileContents();
    });
    connect(m_ui->streamingButton, &QPushButton::clicked, this, [this](bool on) {
        if (m_displayingFile) {
            m_ui->logTextView->clear();
            m_displayingFile = false;
        }
        setStreaming(on);
        if (on)
            m_ui->liveSegment->setChecked(true);
    });
    connect(m_ui->clearTextLogButton, &QPushButton::clicked, m_ui->logTextView, &QPlainTextEdit::clear);
    connect(m_ui->clipboardCopyButton, &QPushButton::clicked, this, [this] {
        // The button is hidden on the error list page, so the choice is between the opened error
        // log and the sync log.
        const QPlainTextEdit* view = currentView() == ErrorLogView ? m_ui->errorLogTextView : m_ui->logTextView;
        QApplication::clipboard()->setText(view->toPlainText());
    });
    connect(m_ui->viewErrorLogsButton, &QPushButton::clicked, this, [this](bool on) {
        if (on)
            reloadErrorLogs();
        setView(on ? ErrorListView : LogView);
    });
    connect(m_ui->backToErrorLogListButton, &QPushButton::clicked, this, [this] {
        reloadErrorLogs();
        setView(ErrorListView);
    });
    connect(m_ui->deleteAllErrorLogsButton, &QPushButton::clicked, this, [this] {
        MVLogger::sharedLogger().deleteAllErrorLogs();
        reloadErrorLogs();
        // Unchecking from code does not run the button's clicked handler, so the page has to be
        // switched explicitly.
        m_ui->viewErrorLogsButton->setChecked(false);
        setView(LogView);
    });
    setView(LogView);
    m_root = window.get();
    // Show and hide events of the window drive viewWillAppear and viewWillDisappear, so streaming
    // ends when the window is hidden.
    window->installEventFilter(this);
    return window;
}

bool OLSyncDebugLogWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_root && event->type() == QEvent::Show)
        viewWillAppear();
    else if (watched == m_root && event->type() == QEvent::Hide)
        viewWillDisappear();
    // The event is passed on in either case, so watching it does not swallow it.
    return WindowController::eventFilter(watched, event);
}

bool OLSyncDebugLogWindowController::isStreaming() const {
    // The button pointer is null until setupUi has run, because make_unique value-initialises the
    // form. Before that the answer is false.
    return m_ui->streamingButton && m_ui->streamingButton->isChecked();
}

void OLSyncDebugLogWindowController::viewWillAppear() {
    // A non-zero service type opens the window on the log file, and zero opens it on an empty live
    // view.
    if (KeyloftSyncState::sharedState().syncConfiguration().syncServiceType() != 0) {
        setStreaming(false);
        m_ui->fileSegment->setChecked(true);
        showFileContents();
    } else {
        m_ui->logTextView->clear();
        m_displayingFile = false;
        m_ui->liveSegment->setChecked(true);
        setStreaming(true);
    }
    m_ui->viewErrorLogsButton->setVisible(MVLogger::sharedLogger().doErrorLogsExist());
    m_ui->viewErrorLogsButton->setChecked(false);
    setView(LogView);
    m_ui->streamingButton->setFocus();
}

void OLSyncDebugLogWindowController::viewWillDisappear() {
    setStreaming(false);
}

void OLSyncDebugLogWindowController::setStreaming(bool on) {
    // When streaming stops, the delegate is removed first, so the logger is no longer directed
    // here when the held text is dropped below.
    MVLogger::sharedLogger().setRollingLogDelegate(on ? this : nullptr);
    m_ui->streamingButton->setChecked(on);
    m_ui->streamingButton->setText(on ? tr("Stop Streaming") : tr("Start Streaming"));
    if (on) {
        m_flushTimer->start();
    } else {
        m_flushTimer->stop();
        QMutexLocker locker(&m_holderLock);
        // Text gathered since the last flush is discarded, not shown, so a new stream does not
        // begin with old lines.
        m_rollingLogHolder.clear();
    }
}

void OLSyncDebugLogWindowController::showFileContents() {
    m_ui->logTextView->setPlainText(MVLogger::sharedLogger().getLogContents());
    // Marks the text as a snapshot, which the live and streaming buttons clear before they go on.
    m_displayingFile = true;
}

void OLSyncDebugLogWindowController::appendTextToRollingLog(const QString& text) {
    // The logger's thread touches only this string and no widget; the widgets are left to the
    // flush.
    QMutexLocker locker(&m_holderLock);
    m_rollingLogHolder += text;
}

void OLSyncDebugLogWindowController::flushRollingLog() {
    QString text;
    {
        QMutexLocker locker(&m_holderLock);
        // The swap empties the holder while the lock is held only briefly, so threads that log do
        // not wait for the text view to update.
        text.swap(m_rollingLogHolder);
    }
    if (text.isEmpty())
        return;
    QPlainTextEdit* view = m_ui->logTextView;
    // A separate cursor writes at the end, without using the view's own. insertText adds no
    // paragraph break, so pieces of a line join up as they were logged.
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

OLSyncDebugLogWindowController::View OLSyncDebugLogWindowController::currentView() const {
    // The cast relies on the pages in the form standing in the order of the View values: 0 log, 1
    // error list, 2 error log.
    return View(m_ui->pages->currentIndex());
}

void OLSyncDebugLogWindowController::setView(View view) {
    m_ui->pages->setCurrentIndex(view);
    const bool log = view == LogView;
    m_ui->clearTextLogButton->setVisible(log);
    m_ui->streamingButton->setVisible(log);
    m_ui->fileSegment->setVisible(log);
    m_ui->liveSegment->setVisible(log);
    m_ui->clipboardCopyButton->setVisible(view != ErrorListView);
    m_ui->deleteAllErrorLogsButton->setVisible(view == ErrorListView);
    m_ui->backToErrorLogListButton->setVisible(view == ErrorLogView);
    m_ui->viewErrorLogsButton->setText(view == ErrorListView ? tr("Hide Error Logs") : tr("View Error Logs"));
    if (view == ErrorLogView)
        m_ui->viewErrorLogsButton->setVisible(false);
    else if (view == ErrorListView)
        m_ui->viewErrorLogsButton->setVisible(true);
    else
        m_ui->viewErrorLogsButton->setVisible(MVLogger::sharedLogger().doErrorLogsExist());
}

void OLSyncDebugLogWindowController::reloadErrorLogs() {
    MVLogger& logger = MVLogger::sharedLogger();
    m_errorLogFiles = logger.errorLogFileNames();
    QTableWidget* table = m_ui->errorLogTableView;
    // Surplus rows are dropped here. The table owns the items and cell widgets set below and
    // disposes of those they replace.
    table->setRowCount(int(m_errorLogFiles.size()));
    for (int row = 0; row < m_errorLogFiles.size(); ++row) {
        const QString name = m_errorLogFiles.at(row);
        table->setItem(row, 0, new QTableWidgetItem(logger.localizedDateDisplayForErrorLogFilename(name)));
        auto* view = new QPushButton(tr("View"), table);
        // The handler captures the file name, not the row number, because rows shift when a log is
        // deleted.
        connect(view, &QPushButton::clicked, this, [this, name] { showErrorLog(name); });
        table->setCellWidget(row, 1, view);
        auto* remove = new QPushButton(tr("Delete"), table);
        connect(remove, &QPushButton::clicked, this, [this, name] { deleteErrorLog(name); });
        table->setCellWidget(row, 2, remove);
    }
    table->resizeColumnsToContents();
}

void OLSyncDebugLogWindowController::showErrorLog(const QString& fileName) {
    m_ui->errorLogTextView->setPlainText(MVLogger::sharedLogger().fileContentsOfErrorLogFile(fileName));
    setView(ErrorLogView);
}

void OLSyncDebugLogWindowController::deleteErrorLog(const QString& fileName) {
    MVLogger::sharedLogger().deleteErrorLogWithFilename(fileName);
    // The reload refills m_errorLogFiles, so it has to come before the test for an empty list.
    // Deleting the last log leads back to the log page.
    reloadErrorLogs();
    if (m_errorLogFiles.isEmpty()) {
        m_ui->viewErrorLogsButton->setChecked(false);
        setView(LogView);
    }
}
