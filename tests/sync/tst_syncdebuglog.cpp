// The sync debug log window: the log file, the live log flushed once a second, error logs.
#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVLogger.h"
#include "sync/OLSyncDebugLogWindowController.h"
#include "ui_OLSyncDebugLogWindowController.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QtTest>

// Works the log window through its own buttons and compares what it shows with the shared
// MVLogger. The logger outlives each test, so init() empties it first.
class TestSyncDebugLog : public QObject {
    Q_OBJECT
private slots:
    void init() {
        MVLogger& logger = MVLogger::sharedLogger();
        // The live-log receiver is taken off before the logs are emptied, so a test begins with no
        // receiver, no text and no error logs.
        logger.setRollingLogDelegate(nullptr);
        logger.clearLog();
        logger.deleteAllErrorLogs();
        logger.setLogging(true);
    }

    void fileLogThenLiveLog() {
        MVLogger& logger = MVLogger::sharedLogger();
        // Written before the window exists, so the window can only know this line from the stored
        // log.
        logger.addTextToLog(QStringLiteral("line in the file"));
        KeyloftSyncState::sharedState().syncConfiguration().setSyncServiceType(4);
        OLSyncDebugLogWindowController controller;
        controller.showWindow();
        Ui::OLSyncDebugLogWindowController* ui = controller.ui();
        QVERIFY(controller.displayingFileLogContents());
        QVERIFY(ui->logTextView->toPlainText().contains(QStringLiteral("line in the file")));
        QCOMPARE(ui->streamingButton->text(), QStringLiteral("Start Streaming"));
        // init() deleted the error logs, and without any the button stays hidden;
        // errorLogsAreListedReadAndDeleted checks the opposite case.
        QVERIFY(!ui->viewErrorLogsButton->isVisible());

        // Starting the stream also selects the live segment and empties the view, so the file's
        // text does not carry over.
        ui->streamingButton->click();
        QVERIFY(controller.isStreaming());
        QCOMPARE(ui->streamingButton->text(), QStringLiteral("Stop Streaming"));
        QVERIFY(ui->liveSegment->isChecked());
        QVERIFY(ui->logTextView->toPlainText().isEmpty());
        logger.addTextToLog(QStringLiteral("live line"));
        QVERIFY(!ui->logTextView->toPlainText().contains(QStringLiteral("live line"))); // until the flush
        // Three seconds leave room for more than one of the one-second flushes.
        QTRY_VERIFY_WITH_TIMEOUT(ui->logTextView->toPlainText().contains(QStringLiteral("live line")), 3000);
        QVERIFY(TestSupport::saveScreenshot(controller.window(), QStringLiteral("sync-debuglog.png")));

        ui->clipboardCopyButton->click();
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("live line")));

        // Back to the file: live delivery stops.
        ui->fileSegment->click();
        // Leaving the live segment is enough to end streaming; the Stop Streaming button is not
        // needed.
        QVERIFY(!controller.isStreaming());
        QVERIFY(controller.displayingFileLogContents());
        controller.close();
    }

    void errorLogsAreListedReadAndDeleted() {
        MVLogger& logger = MVLogger::sharedLogger();
        logger.writeErrorLog(QStringLiteral("first failure"));
        // Puts the two logs more than a second apart, so their times differ even at whole-second
        // resolution.
        QTest::qWait(1100);
        logger.writeErrorLog(QStringLiteral("second failure"));
        OLSyncDebugLogWindowController controller;
        controller.showWindow();
        Ui::OLSyncDebugLogWindowController* ui = controller.ui();
        QVERIFY(ui->viewErrorLogsButton->isVisible());
        ui->viewErrorLogsButton->click();
        QCOMPARE(controller.currentView(), OLSyncDebugLogWindowController::ErrorListView);
        QCOMPARE(ui->viewErrorLogsButton->text(), QStringLiteral("Hide Error Logs"));
        QCOMPARE(ui->errorLogTableView->rowCount(), int(controller.errorLogFiles().size()));
        QVERIFY(ui->errorLogTableView->rowCount() >= 1);

        // Table row 0 belongs to the first file of this list. The name is kept because the delete
        // below takes the file off the list.
        const QString newest = controller.errorLogFiles().constFirst();
        // The button in column 1 opens the log of its row, and the one in column 2 deletes it.
        qobject_cast<QPushButton*>(ui->errorLogTableView->cellWidget(0, 1))->click();
        QCOMPARE(controller.currentView(), OLSyncDebugLogWindowController::ErrorLogView);
        QCOMPARE(ui->errorLogTextView->toPlainText(), logger.fileContentsOfErrorLogFile(newest));
        ui->backToErrorLogListButton->click();
        QCOMPARE(controller.currentView(), OLSyncDebugLogWindowController::ErrorListView);

        qobject_cast<QPushButton*>(ui->errorLogTableView->cellWidget(0, 2))->click();
        QVERIFY(!logger.errorLogFileNames().contains(newest));
        ui->deleteAllErrorLogsButton->click();
        QVERIFY(!logger.doErrorLogsExist());
        // With no error log left there is nothing to list, so the window goes back to the main log
        // by itself.
        QCOMPARE(controller.currentView(), OLSyncDebugLogWindowController::LogView);
        controller.close();
    }
};

KEYLOFT_TEST_MAIN(TestSyncDebugLog)
#include "tst_syncdebuglog.moc"
