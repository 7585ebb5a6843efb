/*
 * Drives the print page with a fake encryption and a fake print function, so neither a key nor a
 * printer is needed. Showing the page starts the encryption, its two strings become QR codes, and
 * then the print function is called and reports back through its callback. The tests follow that
 * path through success, cancel, retry, leaving early and bad encryption results, with counters
 * showing how often each stage ran.
 */
#include "support/TestMain.h"
#include "synckey/handover/OLBackupSyncKeyPrintViewController.h"
#include "support/HandoverTestSupport.h"
#include "synckey/handover/OLQRGenerator.h"
#include "synckey/handover/OLSyncKeyPrintout.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

class TestPrintPage : public QObject {
    Q_OBJECT

private slots:
    void printsThenCancelsThenRetries();
    void backWhilePreparingOpensNoDialog();
    void encryptionOutcomes_data();
    void encryptionOutcomes();
};

void TestPrintPage::printsThenCancelsThenRetries() {
    int encryptions = 0, prints = 0;
    bool answer = true;
    QStringList printed;
    OLBackupSyncKeyPrintViewController page;
    // Counts its runs, so the test can tell a fresh encryption from reused codes.
    page.setEncryption([&] {
        ++encryptions;
        return OLSyncKeyEncryptionResult{true, TestHalves};
    });
    // Answers at once through the callback. A date other than today turns the answer into false,
    // so a wrong date shows up as a cancelled job.
    page.setPrinting(
        [&](QWidget*, const QString& first, const QString& second, const QDate& date, std::function<void(bool)> done) {
            ++prints;
            printed = {first, second};
            done(date == QDate::currentDate() && answer);
        });
    QCOMPARE(page.displayTitle(), QStringLiteral("Print Backup Code"));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.viewWillAppear();
    // Checked straight after the call, before the event loop has run, while the preparation is
    // still under way.
    QVERIFY(part(page, "encryptingSyncKeyLabel")->isVisible());
    QTRY_COMPARE(prints, 1);
    QCOMPARE(printed, TestHalves);
    QVERIFY(part(page, "doneButton")->isEnabled());
    // Decodes the picture on the page itself, so the preview is known to carry the same half that
    // went to the printer.
    QCOMPARE(OLQRReader::readQRCodes(part<QLabel>(page, "firstQrCodeImageView")->pixmap().toImage()),
             QStringList{TestHalves.first()});
    QCOMPARE(part<QLabel>(page, "dateLabel")->text(), OLSyncKeyPrintout::dateText(QDate::currentDate()));

    // Shown again: no encrypting text, the same codes, and a cancel this time.
    answer = false;
    page.viewWillAppear();
    QVERIFY(!part(page, "encryptingSyncKeyLabel")->isVisible());
    QTRY_COMPARE(prints, 2);
    QCOMPARE(printed, TestHalves);
    // Three appearances or retries still need one encryption: the second showing reuses the
    // strings from the first.
    QCOMPARE(encryptions, 1);
    QVERIFY(part(page, "printingCanceledStackView")->isVisible());
    QCOMPARE(part<QLabel>(page, "printCanceledOrErrorLabel")->text(), QStringLiteral("Print job canceled."));
    QVERIFY(!part(page, "doneStackView")->isVisible());
    // With the focus here, the space bar alone is enough to try again.
    QVERIFY(part(page, "printRetryButton")->hasFocus());

    // Retry prints again; Done then ends the backup.
    answer = true;
    QTest::keyClick(part(page, "printRetryButton"), Qt::Key_Space);
    QTRY_COMPARE(prints, 3);
    QVERIFY(part(page, "doneButton")->isEnabled());
    // Attached only after the printing, so the one signal counted below comes from the Done
    // button.
    QSignalSpy done(&page, &OLBackupSyncKeyPrintViewController::didBackupSyncKey);
    QTest::mouseClick(part<QAbstractButton>(page, "doneButton"), Qt::LeftButton);
    QCOMPARE(done.count(), 1);
}

void TestPrintPage::backWhilePreparingOpensNoDialog() {
    int prints = 0;
    OLBackupSyncKeyPrintViewController page;
    page.setEncryption([] { return OLSyncKeyEncryptionResult{true, TestHalves}; });
    page.setPrinting([&](QWidget*, const QString&, const QString&, const QDate&, std::function<void(bool)> done) {
        // The increment makes the value at least 1, so this both counts the call and reports
        // success.
        done(++prints > 0);
    });
    page.show();
    page.viewWillAppear();
    // Comes before the event loop has had a turn, so the stop arrives while the codes are still
    // being made.
    page.stopPrintingOperation();
    // The second picture appearing shows that the preparation ran to its end despite the stop.
    // Without this wait, a count of zero prints could just mean it was too early to tell.
    QTRY_VERIFY(!part<QLabel>(page, "secondQrCodeImageView")->pixmap().isNull());
    // Leaves time for a late print call to arrive before the counter is checked.
    QTest::qWait(50);
    QCOMPARE(prints, 0);
    QVERIFY(!part(page, "doneButton")->isEnabled());
}

void TestPrintPage::encryptionOutcomes_data() {
    QTest::addColumn<bool>("success");
    QTest::addColumn<QStringList>("strings");
    QTest::addColumn<QString>("error");
    QTest::newRow("failed") << false << QStringList() << QStringLiteral("Encryption failed.");
    // Encryption reports success here but returns one string where the page needs two, which has
    // its own message.
    QTest::newRow("one string") << true << QStringList{TestHalves.first()}
                                << QStringLiteral("Unexpected number of QR codes.");
}

void TestPrintPage::encryptionOutcomes() {
    QFETCH(bool, success);
    QFETCH(QStringList, strings);
    QFETCH(QString, error);
    int prints = 0;
    OLBackupSyncKeyPrintViewController page;
    page.setEncryption([=] { return OLSyncKeyEncryptionResult{success, strings}; });
    page.setPrinting([&](QWidget*, const QString&, const QString&, const QDate&, std::function<void(bool)> done) {
        done(++prints > 0);
    });
    page.show();
    page.viewWillAppear();
    QTRY_VERIFY(part(page, "printingCanceledStackView")->isVisible());
    QCOMPARE(part<QLabel>(page, "printCanceledOrErrorLabel")->text(), error);
    // Both failures end before the print function is reached.
    QCOMPARE(prints, 0);
}

KEYLOFT_TEST_MAIN(TestPrintPage)
#include "tst_printpage.moc"
