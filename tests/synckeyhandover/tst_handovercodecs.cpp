/*
 * Checks the forms a sync key travels in, word list, QR images and key file, by encoding a value,
 * decoding it again and comparing the two. The word tests draw keys from seeded generators, so a
 * failing row comes back on the next run. The QR tests hand drawn payloads to the reader, either
 * directly or through a simulated photograph. The file test works in a temporary folder and checks
 * bytes, permissions and what failed saves leave behind. Rows for a table-driven test come from
 * the slot of the same name ending in _data.
 */
#include "support/TestMain.h"
#include "platform/corekeyloft/MVSessionSyncKeyCryptInfo.h"
#include "platform/corekeyloft/MVSessionSyncKeyRescueWords.h"
#include "platform/corekeyloft/MVSyncKeyFile.h"
#include "synckey/handover/OLQRGenerator.h"
#include "SyncKeyPayloads.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <sys/stat.h>

using Words = MVSessionSyncKeyRescueWords;

namespace {

// Continues the caller's generator, so a fixed seed gives the same sequence of keys on each run.
// The array starts uninitialised, and the loop has to overwrite all of it.
QByteArray randomKey(QRandomGenerator& random) {
    QByteArray key(Words::KeyLength, Qt::Uninitialized);
    for (char& byte : key)
        byte = char(random.bounded(256));
    return key;
}

// Payloads shaped like the encryption's two halves; the codecs treat them as opaque text.
const QString FirstHalf = SyncKeyPayloads::halves().first();
// The camera test sorts what it found and compares it with first half, then second half, so the
// first half must also sort before the second.
const QString SecondHalf = SyncKeyPayloads::halves().last();

// A picture as a camera might see a code: on a wider grey background, turned and softened.
QImage photographed(const QImage& code, qreal angle, int blurPasses) {
    // Twice the size leaves room for any turn of a square code, whose diagonal is about 1.41 times
    // its side. The 700 x 400 picture, turned by 33 degrees, is about 717 pixels tall on an 800
    // pixel canvas.
    QImage canvas(code.width() * 2, code.height() * 2, QImage::Format_RGB32);
    canvas.fill(QColor(200, 200, 200));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the centre before the rotation, so the code turns about its own middle.
    // In the other order the shift itself would be turned and the code would end up off centre.
    painter.translate(canvas.width() / 2.0, canvas.height() / 2.0);
    painter.rotate(angle);
    painter.drawImage(QPointF(-code.width() / 2.0, -code.height() / 2.0), code);
    painter.end();
    // Each pass ends at the canvas size again, so the size returned does not depend on blurPasses.
    // With 0 passes the turned picture comes back unblurred.
    QImage blurred = canvas;
    for (int pass = 0; pass < blurPasses; ++pass) // box blur by shrinking and growing back
        blurred = blurred.scaled(blurred.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .scaled(canvas.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return blurred;
}

} // namespace

// Qt Test runs a slot once for each row of its _data slot. The tests keep no members, so none
// depends on another having run.
class TestHandoverCodecs : public QObject {
    Q_OBJECT

private slots:
    void rescueWordsRoundTrip_data();
    void rescueWordsRoundTrip();
    void rescueWordsRefuseWhatIsNotAKey();
    void wordGroupCheck_data();
    void wordGroupCheck();
    void randomTyposAreMostlyCaught();
    void completions();

    void qrBitmapSize_data();
    void qrBitmapSize();
    void qrCodesDecodeToTheirPayload_data();
    void qrCodesDecodeToTheirPayload();
    void qrCodesSurviveACamera_data();
    void qrCodesSurviveACamera();
    void qrRefusesWhatItCantEncode();

    void syncKeyFile();
};

void TestHandoverCodecs::rescueWordsRoundTrip_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("zeros") << QByteArray(32, '\0');
    QTest::newRow("ones") << QByteArray(32, '\xff');
    // The 31 leading zero bytes must survive: a conversion that treats the key as a plain number
    // could drop them.
    QTest::newRow("one") << QByteArray(31, '\0') + '\x01';
    QRandomGenerator random(27);
    for (int i = 0; i < 20; ++i)
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(i))) << randomKey(random);
}

void TestHandoverCodecs::rescueWordsRoundTrip() {
    QFETCH(QByteArray, key);
    QCOMPARE(Words::rescueWordList().size(), 7776);
    const QList<QStringList> lines = Words::wordListFromData(key);
    // The 32 key bytes become 4 lines of 5 words. Each line has to pass the group check by itself,
    // so a line can be judged without the other three.
    QCOMPARE(lines.size(), 4);
    for (const QStringList& line : lines) {
        QCOMPARE(line.size(), 5);
        QVERIFY2(Words::isValidWordGroup(line, 7776), qPrintable(line.join(' ')));
        for (const QString& word : line)
            QVERIFY(Words::rescueWordList().contains(word));
    }
    QCOMPARE(Words::dataFromWordList(lines), key);

    // Typed back in capitals and with stray spaces, the words still give the key.
    QList<QStringList> typed = lines;
    typed[1][2] = QStringLiteral("  ") + typed[1][2].toUpper() + QStringLiteral(" ");
    QCOMPARE(Words::dataFromWordList(typed), key);
}

void TestHandoverCodecs::rescueWordsRefuseWhatIsNotAKey() {
    QVERIFY(Words::wordListFromData(QByteArray(31, 'k')).isEmpty());
    QVERIFY(Words::wordListFromData(QByteArray(33, 'k')).isEmpty());
    QVERIFY(Words::wordListFromData({}).isEmpty());

    QRandomGenerator random(7);
    const QList<QStringList> lines = Words::wordListFromData(randomKey(random));
    QList<QStringList> unknownWord = lines;
    unknownWord[3][4] = QStringLiteral("keyloftish");
    QVERIFY(Words::dataFromWordList(unknownWord).isEmpty());
    QVERIFY(Words::dataFromWordList(lines.mid(0, 3)).isEmpty());
    QList<QStringList> shortLine = lines;
    shortLine[2].removeLast();
    QVERIFY(Words::dataFromWordList(shortLine).isEmpty());
    // Swapping two lines, a common slip, never gives a key.
    QList<QStringList> swapped = lines;
    swapped.swapItemsAt(0, 1);
    // The comparison rules out the original key and nothing else: an empty result passes, and so
    // does a different key.
    const QByteArray swappedKey = Words::dataFromWordList(swapped);
    QVERIFY(swappedKey != Words::dataFromWordList(lines));
}

void TestHandoverCodecs::wordGroupCheck_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("base");
    QTest::addColumn<bool>("valid");
    // A group is a five-digit number in base 7776: a word's index in the list is its digit, and
    // the first word is the most significant. Five times the first word is 0, and five times the
    // last is 7776^5 - 1, the largest number five words can spell.
    const QStringList& list = Words::rescueWordList();
    const QString first = list.first(), last = list.last();
    QTest::newRow("smallest group") << QStringList(5, first) << 7776 << true;
    QTest::newRow("largest group is above the bound") << QStringList(5, last) << 7776 << false;
    QTest::newRow("first word large, rest small") << QStringList{last, first, first, first, first} << 7776 << false;
    // The bound is 7544.6 * 7776^4.
    QTest::newRow("just below the bound") << QStringList{list.at(7544), first, first, first, first} << 7776 << true;
    // With the other digits at 0, index 7544 stays below 7544.6 * 7776^4 and 7545 exceeds it, so
    // the limit falls between two neighbouring words.
    QTest::newRow("just above the bound") << QStringList{list.at(7545), first, first, first, first} << 7776 << false;
    QTest::newRow("four words") << QStringList(4, first) << 7776 << false;
    QTest::newRow("six words") << QStringList(6, first) << 7776 << false;
    QTest::newRow("unknown word") << QStringList{first, first, QStringLiteral("qwzx"), first, first} << 7776 << false;
    QTest::newRow("empty word") << QStringList{first, first, QString(), first, first} << 7776 << false;
    QTest::newRow("other base") << QStringList(5, first) << 2048 << false;
}

void TestHandoverCodecs::wordGroupCheck() {
    QFETCH(QStringList, words);
    QFETCH(int, base);
    QFETCH(bool, valid);
    QCOMPARE(Words::isValidWordGroup(words, base), valid);
}

// A word replaced by another word of the list: the line check and the key's check value together
// must catch far more of these than the line check alone (which lets about 65 % through).
void TestHandoverCodecs::randomTyposAreMostlyCaught() {
    QRandomGenerator random(2027);
    const int trials = 4000;
    int passedLine = 0, passedAll = 0;
    for (int i = 0; i < trials; ++i) {
        const QByteArray key = randomKey(random);
        QList<QStringList> lines = Words::wordListFromData(key);
        const int line = int(random.bounded(4)), word = int(random.bounded(5));
        QString other;
        // Draws again if the same word comes up, a chance of 1 in 7776, or about 0.5 expected hits
        // in 4000 trials. An unchanged line would decode to the original key and fail the check
        // below.
        do
            other = Words::rescueWordList().at(int(random.bounded(7776)));
        while (other == lines[line][word]);
        lines[line][word] = other;
        if (Words::isValidWordGroup(lines[line], 7776))
            ++passedLine;
        const QByteArray decoded = Words::dataFromWordList(lines);
        QVERIFY(decoded != key); // a typo never gives the key back
        if (!decoded.isEmpty())
            ++passedAll;
    }
    qInfo("random one-word typos: %.1f %% pass the line check, %.1f %% pass as a key", 100.0 * passedLine / trials,
          100.0 * passedAll / trials);
    // Fewer than 1000 of the 4000 typos may decode to a key. The seed is fixed, so the count does
    // not vary from run to run.
    QVERIFY(passedAll < trials / 4);
}

// The prefix may be typed in capitals. A prefix that fits no word gives an empty list, while an
// empty prefix gives the whole list, so an empty input field counts as completable.
void TestHandoverCodecs::completions() {
    const QStringList found = Words::completionsForPrefix(QStringLiteral("ZEB"));
    QVERIFY(!found.isEmpty());
    for (const QString& word : found)
        QVERIFY(word.startsWith(QStringLiteral("zeb")));
    QVERIFY(Words::completionsForPrefix(QStringLiteral("qqq")).isEmpty());
    QCOMPARE(Words::completionsForPrefix(QString()).size(), 7776);
}

void TestHandoverCodecs::qrBitmapSize_data() {
    QTest::addColumn<QSize>("extent");
    QTest::addColumn<QSizeF>("target");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("200 over 33") << QSize(33, 33) << QSizeF(200, 200) << QSize(200, 200);
    // Exact arithmetic would give 220. But 220 / 49 has no exact binary form, so multiplying it by
    // 49 again can land just under 220, and cutting off the fraction then leaves 219.
    QTest::newRow("220 over 49 truncates") << QSize(49, 49) << QSizeF(220, 220) << QSize(219, 219);
    QTest::newRow("wide target, height wins") << QSize(33, 33) << QSizeF(300, 150) << QSize(150, 150);
    QTest::newRow("tall target, width wins") << QSize(29, 29) << QSizeF(100, 400) << QSize(100, 100);
    QTest::newRow("smaller than the code") << QSize(41, 41) << QSizeF(20, 20) << QSize(20, 20);
    // A default QSize is -1 x -1, so a result of 0 x 0 would fail this row.
    QTest::newRow("empty target") << QSize(33, 33) << QSizeF(0, 0) << QSize();
}

void TestHandoverCodecs::qrBitmapSize() {
    QFETCH(QSize, extent);
    QFETCH(QSizeF, target);
    QFETCH(QSize, pixels);
    QCOMPARE(OLQRGenerator::bitmapSizeForExtent(extent, target), pixels);
}

void TestHandoverCodecs::qrCodesDecodeToTheirPayload_data() {
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QSize>("size");
    QTest::newRow("first half") << FirstHalf << QSize(200, 200);
    QTest::newRow("second half, wide view") << SecondHalf << QSize(300, 150);
    QTest::newRow("single code") << QStringLiteral("keyloft://rescuecode?v=1&d=AAECAwQFBgc") << QSize(220, 220);
    // These characters take two or three bytes each in UTF-8, so the row fails if writer and
    // reader disagree on the text encoding.
    QTest::newRow("not ASCII") << QStringLiteral("keyloft://q?name=Jürgen+€+東京") << QSize(200, 200);
    QTest::newRow("long") << QStringLiteral("keyloft://q?d=") + QString(900, QLatin1Char('x')) << QSize(400, 400);
}

void TestHandoverCodecs::qrCodesDecodeToTheirPayload() {
    QFETCH(QString, payload);
    QFETCH(QSize, size);
    const QImage image = OLQRGenerator::createQRImageForString(payload, size);
    QVERIFY(!image.isNull());
    const QSize extent = OLQRGenerator::extentForString(payload);
    QCOMPARE(image.size(), OLQRGenerator::bitmapSizeForExtent(extent, QSizeF(size)));
    QCOMPARE(image.width(), image.height());
    QCOMPARE(image.format(), QImage::Format_Grayscale8);
    // Hard-edged modules: black and white only, and a white quiet zone around the code.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            QVERIFY(grey == 0 || grey == 255);
        }
    QCOMPARE(qGray(image.pixel(0, 0)), 255);
    QCOMPARE(OLQRReader::readQRCodes(image), QStringList{payload});
}

void TestHandoverCodecs::qrCodesSurviveACamera_data() {
    QTest::addColumn<qreal>("angle");
    QTest::addColumn<int>("blur");
    QTest::newRow("straight") << qreal(0) << 0;
    QTest::newRow("turned 17 degrees") << qreal(17) << 0;
    QTest::newRow("upside down") << qreal(180) << 0;
    QTest::newRow("turned and blurred") << qreal(-33) << 1;
}

void TestHandoverCodecs::qrCodesSurviveACamera() {
    QFETCH(qreal, angle);
    QFETCH(int, blur);
    const QImage code = OLQRGenerator::createQRImageForString(FirstHalf, QSize(320, 320));
    QCOMPARE(OLQRReader::readQRCodes(photographed(code, angle, blur)), QStringList{FirstHalf});

    // Both codes side by side in one picture: both are found.
    const QImage second = OLQRGenerator::createQRImageForString(SecondHalf, QSize(320, 320));
    QImage both(700, 400, QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    // The codes are made for 320 pixels: the first ends by x = 340 and the second starts at x =
    // 360, which keeps at least 20 white pixels between them.
    painter.drawImage(20, 40, code);
    painter.drawImage(360, 40, second);
    painter.end();
    QStringList found = OLQRReader::readQRCodes(photographed(both, angle, blur));
    found.sort();
    QCOMPARE(found, (QStringList{FirstHalf, SecondHalf}));

    // A picture without a code gives nothing.
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::gray);
    QVERIFY(OLQRReader::readQRCodes(blank).isEmpty());
}

void TestHandoverCodecs::qrRefusesWhatItCantEncode() {
    QVERIFY(OLQRGenerator::createQRImageForString(QString(), QSize(200, 200)).isNull());
    // Lower-case letters need byte mode, where the largest QR code holds 2953 bytes, so 5000 of
    // them can't be encoded. The answer is a null image, not a shortened code.
    QVERIFY(OLQRGenerator::createQRImageForString(QString(5000, QLatin1Char('x')), QSize(200, 200)).isNull());
    QVERIFY(OLQRGenerator::createQRImageForString(FirstHalf, QSize(0, 0)).isNull());
    QVERIFY(OLQRReader::readQRCodes(QImage()).isEmpty());
}

void TestHandoverCodecs::syncKeyFile() {
    QCOMPARE(MVSyncKeyFile::contentForPayloadStrings({QStringLiteral("keyloft://q?ü=1"), QStringLiteral("r")}),
             QByteArray("keyloft://q?\xc3\xbc=1\nr"));

    QTemporaryDir dir;
    const QString path = MVSyncKeyFile::pathWithExtension(dir.filePath(QStringLiteral("Keyloft")));
    QCOMPARE(path, dir.filePath(QStringLiteral("Keyloft.synckey")));
    QCOMPARE(MVSyncKeyFile::pathWithExtension(path), path);

    // An existing, longer, world-readable file is replaced and becomes the owner's alone.
    const QByteArray old(4096, 'o');
    {
        // The inner block closes the file, so its 4096 bytes are written out before anything reads
        // them back. It starts with mode 0644.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
    }
    // Opens the path afresh on each call and so sees a file that a save has put in place of the
    // old one. If it can't be opened, the empty result matches neither the old nor the expected
    // bytes.
    auto contents = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Anything but the two halves is refused and the file stays as it was.
    Error error;
    // One string is too few and three are too many. As the old bytes must survive, the count has
    // to be checked before the target is touched.
    for (const QStringList& strings : {QStringList{FirstHalf}, QStringList{FirstHalf, SecondHalf, SecondHalf}}) {
        QVERIFY(!MVSyncKeyFile::write(path, strings, &error));
        QCOMPARE(error.localizedDescription(), QStringLiteral("Unexpected number of QR codes."));
        QCOMPARE(contents(), old);
    }

    const QByteArray expected = (FirstHalf + QLatin1Char('\n') + SecondHalf).toUtf8();
    for (int time = 0; time < 2; ++time) { // saving twice writes the same bytes
        QVERIFY2(MVSyncKeyFile::write(path, {FirstHalf, SecondHalf}, &error), qPrintable(error.toString()));
        QCOMPARE(contents(), expected);
        // st_mode also carries the file type, so 07777 masks out all but the mode bits. The first
        // round replaces a 0644 file and the second a 0600 one; both must end at 0600.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
    }
    // The file reads back as the payload the halves merge to.
    QString payload;
    QVERIFY(MVSyncKeyFile::readPayload(path, &payload, &error));
    QCOMPARE(payload, MVSessionSyncKeyCryptInfo::consolidateUrlStringsIntoSingleURLStringWithMergedParams(
                          {FirstHalf, SecondHalf}));

    // A failed save says why and leaves no partial or temporary file behind.
    QVERIFY(!MVSyncKeyFile::write(dir.filePath(QStringLiteral("missing/Keyloft.synckey")), {FirstHalf, SecondHalf},
                                  &error));
    QVERIFY(!error.localizedDescription().isEmpty());
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder.synckey"))));
    QVERIFY(!MVSyncKeyFile::write(dir.filePath(QStringLiteral("folder.synckey")), {FirstHalf, SecondHalf}, &error));
    // Hidden entries are listed because a left-over temporary file may start with a dot. QDir
    // sorts by name without regard to case, which puts folder before Keyloft. The folder named
    // missing must not have been created either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{QStringLiteral("folder.synckey"), QStringLiteral("Keyloft.synckey")}));
}

KEYLOFT_TEST_GUILESS_MAIN(TestHandoverCodecs)
#include "tst_handovercodecs.moc"
