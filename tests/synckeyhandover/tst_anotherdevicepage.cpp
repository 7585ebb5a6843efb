/*
 * Checks the page that shows a sync key as two QR codes for another device. The encryption is
 * replaced by a function with a known result, so the tests decide what the page gets and count how
 * often it asks. viewWillAppear is called by hand, as no wizard surrounds the page, and the
 * outcome is then awaited through a signal or a visible widget. The codes are read back from their
 * pictures, which checks their content and not only their presence.
 */
#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "synckey/handover/OLOnBoardAnotherDeviceLandingViewController.h"
#include "support/HandoverTestSupport.h"
#include "synckey/handover/OLQRGenerator.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

class TestAnotherDevicePage : public QObject {
    Q_OBJECT

private slots:
    void showsBothHalves();
    void encryptionOutcomes_data();
    void encryptionOutcomes();
};

void TestAnotherDevicePage::showsBothHalves() {
    // The two strings differ, so codes shown in the wrong order would be noticed.
    const QStringList halves{QStringLiteral("keyloft://q?v=1&s=c2FsdA&c=Zmlyc3Q"),
                             QStringLiteral("keyloft://r?t=dGFn&x=c2Vjb25k")};
    int encryptions = 0;
    OLOnBoardAnotherDeviceLandingViewController page;
    page.setEncryption([&] {
        ++encryptions;
        return OLSyncKeyEncryptionResult{true, halves};
    });
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.displayTitle(), QStringLiteral("Scan these QR codes with Keyloft"));
    QVERIFY(!page.displayBackButton());
    QSignalSpy shown(&page, &OLOnBoardAnotherDeviceLandingViewController::codesShown);
    for (int showing = 1; showing <= 2; ++showing) { // each showing encrypts anew
        page.viewWillAppear();
        // The progress label is still visible when viewWillAppear returns, so the result must
        // arrive later, through the event loop.
        QVERIFY(part(page, "encryptingLabel")->isVisible());
        QTRY_COMPARE(shown.count(), showing);
        QCOMPARE(encryptions, showing);
        QVERIFY(!part(page, "encryptingLabel")->isVisible());
        QVERIFY(part(page, "instructionsView")->isVisible());
        QVERIFY(!part(page, "errorStackView")->isVisible());
        const QImage first = part<QLabel>(page, "firstQrCodeImageView")->pixmap().toImage();
        const QImage second = part<QLabel>(page, "secondQrCodeImageView")->pixmap().toImage();
        // boundedTo takes the smaller value per side, so this holds for pictures of up to 220 by
        // 220: 200 stays 200 and matches, while 300 would become 220 and fail.
        QCOMPARE(first.size(), QSize(220, 220).boundedTo(first.size()));
        QCOMPARE(OLQRReader::readQRCodes(first), QStringList{halves.first()});
        QCOMPARE(OLQRReader::readQRCodes(second), QStringList{halves.last()});
    }
    TestSupport::saveScreenshot(&page, QStringLiteral("synckey-another-device.png"));
}

void TestAnotherDevicePage::encryptionOutcomes_data() {
    QTest::addColumn<bool>("success");
    QTest::addColumn<QStringList>("strings");
    QTest::addColumn<QString>("error");
    QTest::newRow("failed") << false << QStringList() << QStringLiteral("Encryption failed.");
    // One and three strings lie on either side of the two the page needs. A reported success is
    // not enough if the count is wrong.
    QTest::newRow("one string") << true << QStringList{QStringLiteral("keyloft://rescuecode?d=1")}
                                << QStringLiteral("Unexpected number of QR Codes.");
    QTest::newRow("three strings") << true << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                                   << QStringLiteral("Unexpected number of QR Codes.");
}

void TestAnotherDevicePage::encryptionOutcomes() {
    QFETCH(bool, success);
    QFETCH(QStringList, strings);
    QFETCH(QString, error);
    OLOnBoardAnotherDeviceLandingViewController page;
    page.setEncryption([=] { return OLSyncKeyEncryptionResult{success, strings}; });
    page.show();
    page.viewWillAppear();
    QTRY_VERIFY(part(page, "errorStackView")->isVisible());
    QCOMPARE(part<QLabel>(page, "errorLabel")->text(), error);
    // Codes and instructions stay hidden along with each error, so nobody is asked to scan an
    // incomplete set.
    QVERIFY(!part(page, "dualQrCodeStackView")->isVisible());
    QVERIFY(!part(page, "instructionsView")->isVisible());
}

KEYLOFT_TEST_MAIN(TestAnotherDevicePage)
#include "tst_anotherdevicepage.moc"
