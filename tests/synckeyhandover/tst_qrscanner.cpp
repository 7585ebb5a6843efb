/*
 * Tests QR scanning from the merge rules up to the scanner object. The scan state is fed plain
 * strings and drawn pictures to check which codes complete a payload, which hint follows and how
 * often a frame is analysed. The scanner then gets the same pictures from a fake frame source with
 * a clock the test moves by hand, and has to stop the source once the payload is complete. The
 * last tests cover sources that fail at the start or later, and a machine without a camera.
 */
#include "support/TestMain.h"
#include "synckey/handover/OLQRGenerator.h"
#include "synckey/handover/OLQRScanner.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString FirstHalf = QStringLiteral("keyloft://q?v=1&s=c2FsdA&c=Zmlyc3QgaGFsZg");
const QString SecondHalf = QStringLiteral("keyloft://r?t=dGFn&x=c2Vjb25kJTIwaGFsZg%3D%3D");
// The query of the first half, an ampersand, then the query of the second, behind a fixed start
// with no scheme. The percent escapes stay as they were scanned.
const QString Merged = QStringLiteral("//qr?v=1&s=c2FsdA&c=Zmlyc3QgaGFsZg&t=dGFn&x=c2Vjb25kJTIwaGFsZg%3D%3D");
// Carries a fragment as well, so a whole code that was parsed and rebuilt carelessly would not
// compare equal.
const QString Whole = QStringLiteral("keyloft://rescuecode?v=1&d=d2hvbGU#frag");

// A picture of codes side by side, as a camera would see them: turned and a little soft.
QImage picture(const QStringList& codes, qreal angle = 0, bool blurred = false) {
    // Each code gets a slot 360 pixels wide, plus 80 for the borders: one code gives 440 x 460,
    // two give 800 x 460. The lower limit of 1 keeps an empty list from making a narrower canvas.
    QImage canvas(360 * int(qMax<qsizetype>(1, codes.size())) + 80, 460, QImage::Format_RGB32);
    canvas.fill(QColor(210, 205, 200));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < codes.size(); ++i) {
        painter.save();
        // Moves the origin to the middle of the slot, x = 200 for the first code and 560 for the
        // second, so the rotation turns the code about its own centre.
        painter.translate(40 + 360 * i + 160, 230);
        painter.rotate(angle);
        // Half of 320 to the left and up puts the centre of the code on the origin.
        painter.drawImage(QPointF(-160, -160), OLQRGenerator::createQRImageForString(codes.at(i), QSize(320, 320)));
        painter.restore();
    }
    painter.end();
    if (!blurred)
        return canvas;
    // Halving the size and scaling it back keeps the dimensions but loses fine detail, which
    // stands in for a soft lens.
    return canvas.scaled(canvas.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(canvas.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A frame source without a camera: the test decides whether it starts, and pushes frames in by
// hand. An empty failure text means that starting works.
class FakeFrameSource : public OLQRScanFrameSource {
public:
    bool start(QString* message) override {
        ++starts;
        if (!failure.isEmpty()) {
            // The caller may pass null when it does not want the text.
            if (message)
                *message = failure;
            return false;
        }
        running = true;
        return true;
    }
    void stop() override { running = false; }
    // Emits whether or not the source is running, which lets a test send a frame after the scanner
    // has stopped it.
    void feed(const QImage& frame) { emit frameArrived(frame); }

    QString failure;
    bool running = false;
    int starts = 0;
};

} // namespace

class TestQRScanner : public QObject {
    Q_OBJECT

private slots:
    void hostsAndMerge_data();
    void hostsAndMerge();
    void halvesInEitherOrder();
    void throttle();
    void framesThroughTheSeam_data();
    void framesThroughTheSeam();
    void sourceThatCannotStart();
    void noCameraIsAClearMessage();
};

void TestQRScanner::hostsAndMerge_data() {
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("hint");
    const QString afterFirst = QStringLiteral("QR Code 1 scanned, please scan QR Code 2");
    const QString afterSecond = QStringLiteral("QR Code 2 scanned, please scan QR Code 1");
    QTest::newRow("whole code, unchanged") << QStringList{Whole} << Whole << QString();
    QTest::newRow("first half only") << QStringList{FirstHalf} << QString() << afterFirst;
    QTest::newRow("second half only") << QStringList{SecondHalf} << QString() << afterSecond;
    // The second half comes first in the list, yet the merged payload still starts with the query
    // of the first.
    QTest::newRow("both in one frame") << QStringList{SecondHalf, FirstHalf} << Merged << QString();
    QTest::newRow("host Q is not q") << QStringList{QStringLiteral("keyloft://Q?a=1")} << QString() << afterFirst;
    QTest::newRow("host rescueCode is not rescuecode")
        << QStringList{QStringLiteral("keyloft://rescueCode?a=1")} << QString() << afterFirst;
    QTest::newRow("not a URL") << QStringList{QStringLiteral("hello q world")} << QString() << afterFirst;
    QTest::newRow("a web address") << QStringList{QStringLiteral("https://example.com/q?x=1")} << QString()
                                   << afterFirst;
    // A frame without codes gives neither payload nor hint, unlike a frame with a foreign code.
    QTest::newRow("no codes") << QStringList{} << QString() << QString();
}

void TestQRScanner::hostsAndMerge() {
    QFETCH(QStringList, codes);
    QFETCH(QString, payload);
    QFETCH(QString, hint);
    // A new state for each row, since halves are remembered from one call to the next.
    OLQRScanState state;
    const OLQRScanStep step = state.analyseCodes(codes);
    QCOMPARE(step.completePayload, payload);
    QCOMPARE(step.hint, hint);
}

void TestQRScanner::halvesInEitherOrder() {
    OLQRScanState state;
    QCOMPARE(state.analyseCodes({SecondHalf}).hint, QStringLiteral("QR Code 2 scanned, please scan QR Code 1"));
    // A foreign code in between changes nothing.
    QCOMPARE(state.analyseCodes({QStringLiteral("https://example.com")}).hint,
             QStringLiteral("QR Code 2 scanned, please scan QR Code 1"));
    // The second half was remembered from the first call, so this one completes the pair.
    QCOMPARE(state.analyseCodes({FirstHalf}).completePayload, Merged);

    // A newer first half replaces the old one in the merge.
    const QString otherFirst = QStringLiteral("keyloft://q?v=2");
    QCOMPARE(state.analyseCodes({otherFirst}).completePayload,
             QStringLiteral("//qr?v=2&t=dGFn&x=c2Vjb25kJTIwaGFsZg%3D%3D"));
    // Once complete, any code hands the same payload on again.
    QCOMPARE(state.analyseCodes({QStringLiteral("https://example.com")}).completePayload,
             QStringLiteral("//qr?v=2&t=dGFn&x=c2Vjb25kJTIwaGFsZg%3D%3D"));
}

void TestQRScanner::throttle() {
    OLQRScanState state;
    const QImage frame = picture({FirstHalf});
    // The first frame is analysed whatever its time is, as there is no earlier one to measure
    // from.
    QVERIFY(state.analyseFrame(frame, 10.0).analysed);
    QVERIFY(!state.analyseFrame(frame, 10.1).analysed);
    QVERIFY(!state.analyseFrame(frame, 10.19).analysed);
    // In doubles 10.2 - 10.0 comes out slightly below 0.2, so subtracting and comparing with 0.2
    // directly would turn this frame away.
    QVERIFY(state.analyseFrame(frame, 10.2).analysed); // exactly 0.2 s after the last analysed one
    QVERIFY(!state.analyseFrame(frame, 10.3).analysed);
    // Only 0.15 s after the frame refused at 10.3, but 0.25 s after the one analysed at 10.2. A
    // refused frame therefore must not restart the interval.
    QVERIFY(state.analyseFrame(frame, 10.45).analysed);
}

void TestQRScanner::framesThroughTheSeam_data() {
    QTest::addColumn<qreal>("angle");
    QTest::addColumn<bool>("blurred");
    QTest::newRow("straight") << qreal(0) << false;
    QTest::newRow("at an angle") << qreal(21) << false;
    // Turned the other way and softened at once, the hardest picture of the three.
    QTest::newRow("at an angle, blurred") << qreal(-12) << true;
}

void TestQRScanner::framesThroughTheSeam() {
    QFETCH(qreal, angle);
    QFETCH(bool, blurred);
    OLQRScanner scanner;
    double now = 100;
    // The scanner reads the time through this reference, so adding to the variable moves its clock
    // without real waiting.
    scanner.setClock([&now] { return now; });
    auto* source = new FakeFrameSource;
    QString message;
    QVERIFY(scanner.startReading(source, &message));
    QVERIFY(source->running);
    QSignalSpy hints(&scanner, &OLQRScanner::hintChanged);
    QSignalSpy captured(&scanner, &OLQRScanner::capturedQRCode);

    // The second half alone: a hint, no payload.
    source->feed(picture({SecondHalf}, angle, blurred));
    // Waits for the hint instead of expecting it at once, so the test does not depend on the
    // decoding finishing inside the feed call.
    QTRY_COMPARE(hints.count(), 1);
    QCOMPARE(hints.at(0).at(0).toString(), QStringLiteral("QR Code 2 scanned, please scan QR Code 1"));

    // The first half 0.1 s later is not looked at; 0.2 s later it completes the payload.
    now += 0.1;
    source->feed(picture({FirstHalf}, angle, blurred));
    // Gives a wrongly accepted frame time to produce its payload before the count is checked.
    QTest::qWait(50);
    QCOMPARE(captured.count(), 0);
    now += 0.1;
    // The clock now stands at 100.2, which is 0.2 s after the frame analysed at 100.
    source->feed(picture({FirstHalf}, angle, blurred));
    QTRY_COMPARE(captured.count(), 1);
    QCOMPARE(captured.at(0).at(0).toString(), Merged);
    // The scanner stops the source by itself once the payload is complete; the test never asks it
    // to.
    QVERIFY(!source->running);
    QVERIFY(!scanner.isReading());

    // Frames after the hand-off are ignored.
    now += 1;
    // The clock has moved a full second, so the frame interval cannot be what holds this frame
    // back. It is also a whole code, which would be a payload on its own.
    source->feed(picture({Whole}));
    QTest::qWait(50);
    QCOMPARE(captured.count(), 1);
}

void TestQRScanner::sourceThatCannotStart() {
    OLQRScanner scanner;
    auto* source = new FakeFrameSource;
    source->failure = OLCameraFrameSource::cameraUnavailableMessage();
    QString message;
    QVERIFY(!scanner.startReading(source, &message));
    QCOMPARE(message, OLCameraFrameSource::cameraUnavailableMessage());
    QVERIFY(!scanner.isReading());

    // A failure after the start stops reading and is passed on.
    source->failure.clear();
    // The same source object is used again, so a failed start must leave it alive.
    QVERIFY(scanner.startReading(source, &message));
    QSignalSpy failed(&scanner, &OLQRScanner::failed);
    emit source->failed(OLCameraFrameSource::cameraUnavailableMessage());
    // Checked without waiting: the failure is passed on within the emit itself.
    QCOMPARE(failed.count(), 1);
    QVERIFY(!scanner.isReading());
    QVERIFY(!source->running);
}

// This machine has no camera: starting the real source says so at once instead of waiting.
void TestQRScanner::noCameraIsAClearMessage() {
    // With a camera attached the real source could start or fail with another message, so the
    // expectations below would not hold.
    if (!OLCameraFrameSource::availableCameras().isEmpty())
        QSKIP("a camera is attached");
    OLQRScanner scanner;
    QString message;
    QVERIFY(!scanner.startReading(new OLCameraFrameSource, &message));
    QCOMPARE(message, OLCameraFrameSource::noCameraMessage());
    QString other;
    // A device name that does not exist gives the same message as having no camera to choose from.
    QVERIFY(!scanner.startReading(new OLCameraFrameSource(QByteArrayLiteral("/dev/video-nothing")), &other));
    QCOMPARE(other, OLCameraFrameSource::noCameraMessage());
}

KEYLOFT_TEST_MAIN(TestQRScanner)
#include "tst_qrscanner.moc"
