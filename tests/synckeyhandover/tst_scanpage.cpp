/*
 * Tests the scan page with a made-up camera list and a factory that returns fake sources. When the
 * page appears it picks the first camera, asks the factory for its source and starts it; codes
 * from the frames then lead to a hint or to the merged payload. Other tests cover an empty list, a
 * camera that will not start, and switching formats and cameras through the menus. List and
 * factory must be set before the page appears, as both are used then.
 */
#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "synckey/handover/OLQRGenerator.h"
#include "support/HandoverTestSupport.h"
#include "synckey/handover/OLQRScanViewController.h"
#include "synckey/handover/OLQRScanner.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class TestScanPage : public QObject {
    Q_OBJECT

private slots:
    void scansBothHalves();
    void noCamera();
    void busyCamera();
    void formatsOfAPluggedInCamera();
};

void TestScanPage::scansBothHalves() {
    OLQRScanViewController page;
    // Turns null if the source is deleted, so the test never holds a dangling pointer to an object
    // it handed to the page.
    QPointer<FakeSource> source;
    QByteArray chosen;
    page.setCameraList([] {
        return QList<QPair<QByteArray, QString>>{{"/dev/video0", QStringLiteral("Test Camera")}};
    });
    page.setSourceFactory([&](const QByteArray& id) {
        // Keeps the id the page asked for, to check below that it is the one from the camera list.
        chosen = id;
        source = new FakeSource;
        return source.data();
    });
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.displayTitle(), QStringLiteral("Scan Sync Key"));
    page.viewDidAppear();
    QVERIFY(page.isReading());
    QCOMPARE(chosen, QByteArray("/dev/video0"));
    auto* menu = part<QComboBox>(page, "availableCameraPopupButton");
    // One entry for the camera and one for reloading the list.
    QCOMPARE(menu->count(), 2);
    QCOMPARE(menu->itemText(1), QStringLiteral("Reload Camera List"));
    QVERIFY(!part(page, "noCamerasView")->isVisible());

    QSignalSpy captured(&page, &OLQRScanViewController::capturedQRCode);
    source->feed(codePicture(QStringLiteral("keyloft://q?a=1")));
    QTRY_COMPARE(part<QLabel>(page, "qrHintLabel")->text(), QStringLiteral("QR Code 1 scanned, please scan QR Code 2"));
    TestSupport::saveScreenshot(&page, QStringLiteral("synckey-scan.png"));
    // No clock is set here, so real time has to pass: 250 ms is a little more than the 0.2 s the
    // scanner leaves between analysed frames.
    QTest::qWait(250);
    source->feed(codePicture(QStringLiteral("keyloft://r?b=2")));
    QTRY_COMPARE(captured.count(), 1);
    QCOMPARE(captured.at(0).at(0).toString(), QStringLiteral("//qr?a=1&b=2"));
    // Reading ends by itself once both halves are in.
    QVERIFY(!page.isReading());
}

void TestScanPage::noCamera() {
    OLQRScanViewController page;
    int made = 0;
    page.setCameraList([] { return QList<QPair<QByteArray, QString>>{}; });
    page.setSourceFactory([&](const QByteArray&) {
        ++made;
        return new FakeSource;
    });
    page.show();
    page.viewDidAppear();
    // With an empty list the page does not even ask for a source.
    QCOMPARE(made, 0);
    QVERIFY(!page.isReading());
    QVERIFY(part(page, "noCamerasView")->isVisible());
    QCOMPARE(part<QLabel>(page, "noCamerasView")->text(), OLCameraFrameSource::noCameraMessage());
}

void TestScanPage::busyCamera() {
    OLQRScanViewController page;
    page.setCameraList([] { return QList<QPair<QByteArray, QString>>{{"/dev/video0", QStringLiteral("Busy")}}; });
    // A fake source built with a message refuses to start and gives that message as the reason.
    page.setSourceFactory(
        [](const QByteArray&) { return new FakeSource(OLCameraFrameSource::cameraUnavailableMessage()); });
    QSignalSpy failed(&page, &OLQRScanViewController::cameraFailed);
    page.show();
    page.viewDidAppear();
    // The failure is reported while the page is appearing, so there is nothing to wait for.
    QCOMPARE(failed.count(), 1);
    QVERIFY(!page.isReading());
    QCOMPARE(part<QLabel>(page, "noCamerasView")->text(), OLCameraFrameSource::cameraUnavailableMessage());
}

// A camera that offers formats shows them with the active one chosen; choosing another switches
// the running camera without starting it again, and a refused switch keeps the shown format. A
// camera without a choice, chosen next, hides the format menu.
void TestScanPage::formatsOfAPluggedInCamera() {
    OLQRScanViewController page;
    // Collects the sources in the order they are made, so the last one is the current camera and
    // the size tells how often one was built.
    QList<QPointer<FakeSource>> made;
    page.setCameraList([] {
        // The camera with formats comes first, so it is the one started when the page appears.
        return QList<QPair<QByteArray, QString>>{{"/dev/video2", QStringLiteral("USB Camera")},
                                                 {"/dev/video0", QStringLiteral("Built-in")}};
    });
    page.setSourceFactory([&](const QByteArray& id) {
        auto* source = new FakeSource;
        if (id == "/dev/video2") {
            source->formatTitles = {QStringLiteral("YUYV, 640x480"), QStringLiteral("Jpeg, 1280x720")};
            // The second format is active from the start, so the menu has to follow the camera and
            // not just show its first entry.
            source->active = 1;
        }
        made << source;
        return source;
    });
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.viewDidAppear();
    auto* formats = part<QComboBox>(page, "availableFormatsPopupButton");
    QVERIFY(part(page, "formatsView")->isVisible());
    QCOMPARE(formats->count(), 2);
    QCOMPARE(formats->currentText(), QStringLiteral("Jpeg, 1280x720"));

    formats->setCurrentIndex(0);
    // Setting the index from code does not emit activated, which Qt keeps for choices by the user,
    // so the test sends it itself.
    emit formats->activated(0);
    QCOMPARE(made.last()->active, 0);
    QCOMPARE(made.size(), 1); // capture went on with the same camera
    // From here on the source refuses a change of format.
    made.last()->switchable = false;
    formats->setCurrentIndex(1);
    emit formats->activated(1);
    // The menu was moved to 1 but goes back to 0, the format the camera is still using.
    QCOMPARE(formats->currentIndex(), 0);

    auto* cameras = part<QComboBox>(page, "availableCameraPopupButton");
    cameras->setCurrentIndex(1);
    emit cameras->activated(1);
    // Unlike a change of format, a change of camera builds a new source.
    QCOMPARE(made.size(), 2);
    QVERIFY(!part(page, "formatsView")->isVisible());
}

KEYLOFT_TEST_MAIN(TestScanPage)
#include "tst_scanpage.moc"
