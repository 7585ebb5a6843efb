/*
 * Tests saving the sync key to a file, with a fake encryption and scripted answers to the file
 * panel. When the page appears it encrypts, asks for a path and writes both strings, then shows
 * either the finished view or an error. Further tests cover a cancelled panel, unusable encryption
 * results and a folder that does not exist. The answers must be queued before the page appears,
 * because that is what opens the panel.
 */
#include "support/TestMain.h"
#include "synckey/handover/OLBackupSyncKeySaveFileViewController.h"
#include "support/HandoverTestSupport.h"
#include "support/ScriptedPrompts.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestSaveFilePage : public QObject {
    Q_OBJECT

private slots:
    void savesTheFileTwiceWithOneEncryption();
    void cancelGoesBack();
    void failures_data();
    void failures();
};

void TestSaveFilePage::savesTheFileTwiceWithOneEncryption() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Keyloft.synckey"));
    int encryptions = 0;
    OLBackupSyncKeySaveFileViewController page;
    page.setEncryption([&] {
        ++encryptions;
        return OLSyncKeyEncryptionResult{true, TestHalves};
    });
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    // Answers are used up in order, one for each time the page appears. Both lead to the same
    // file, so the loop can read one path in both passes.
    prompts.addFile(path);
    prompts.addFile(dir.filePath(QStringLiteral("Keyloft"))); // the extension is added
    QCOMPARE(page.displayTitle(), QStringLiteral("Saving Sync Key File"));
    page.show();
    QSignalSpy done(&page, &OLBackupSyncKeySaveFileViewController::didBackupSyncKey);
    // Replays the whole appearance, as happens when the user comes back to the page.
    for (int time = 1; time <= 2; ++time) {
        page.viewWillAppear();
        page.viewDidAppear();
        QTRY_VERIFY(part(page, "saveCompleteStack")->isVisible());
        QVERIFY(part(page, "doneButton")->isVisible());
        QVERIFY(!part(page, "errorStackView")->isVisible());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The two strings are separated by a single newline, with none at the end.
        QCOMPARE(file.readAll(), QByteArray("keyloft://q?v=1&s=c2FsdA\nkeyloft://r?t=dGFn"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask removes the file type bits and keeps the permission bits, including the special
        // ones. What remains must be exactly read and write for the owner, since the file holds
        // key material.
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
    }
    // The second save reuses the strings from the first.
    QCOMPARE(encryptions, 1);
    QCOMPARE(prompts.panelTitles(), (QStringList{"Save As File", "Save As File"}));
    QVERIFY(prompts.askedPanels().constFirst().save);
    QTest::mouseClick(part<QAbstractButton>(page, "doneButton"), Qt::LeftButton);
    QCOMPARE(done.count(), 1);
}

void TestSaveFilePage::cancelGoesBack() {
    OLBackupSyncKeySaveFileViewController page;
    page.setEncryption([] { return OLSyncKeyEncryptionResult{true, TestHalves}; });
    ScriptedPrompts prompts; // Cancel
    Prompts::install(&prompts);
    // Attached before the page appears, or an early request to go back would be missed.
    QSignalSpy popped(&page, &OLBackupSyncKeySaveFileViewController::popRequested);
    page.viewWillAppear();
    page.viewDidAppear();
    // A cancelled panel leaves nothing to show, so the page asks to be closed.
    QTRY_COMPARE(popped.count(), 1);
}

// The writable column picks the path: true gives a file directly in the temporary folder, false
// one in a subfolder that is never created.
void TestSaveFilePage::failures_data() {
    QTest::addColumn<bool>("success");
    QTest::addColumn<QStringList>("strings");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("error");
    QTest::newRow("encryption failed") << false << QStringList() << true << QStringLiteral("Encryption failed.");
    QTest::newRow("one string") << true << QStringList{TestHalves.first()} << true
                                << QStringLiteral("Unexpected number of QR codes.");
    // The encryption result is good in this row, so the failure comes from the write, and the
    // system's own error text is expected.
    QTest::newRow("folder missing") << true << TestHalves << false << QStringLiteral("No such file or directory");
}

void TestSaveFilePage::failures() {
    QFETCH(bool, success);
    QFETCH(QStringList, strings);
    QFETCH(bool, writable);
    QFETCH(QString, error);
    QTemporaryDir dir;
    OLBackupSyncKeySaveFileViewController page;
    page.setEncryption([=] { return OLSyncKeyEncryptionResult{success, strings}; });
    const QString path =
        dir.filePath(writable ? QStringLiteral("Keyloft.synckey") : QStringLiteral("gone/Keyloft.synckey"));
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    prompts.addFile(path);
    page.show();
    if (!writable)
        QTest::ignoreMessage(QtWarningMsg, "Error when trying to write sync key: No such file or directory");
    page.viewWillAppear();
    page.viewDidAppear();
    QTRY_VERIFY(part(page, "errorStackView")->isVisible());
    QCOMPARE(part<QLabel>(page, "errorLabel")->text(), error);
    QVERIFY(!part(page, "saveCompleteStack")->isVisible());
    // For the encryption failures the path could have been written, so a missing file shows that
    // the page stopped before writing.
    QVERIFY(!QFile::exists(path));
}

KEYLOFT_TEST_MAIN(TestSaveFilePage)
#include "tst_savefilepage.moc"
