/*
 * Feeds real files, links and special nodes from temporary folders to MVAttachmentImport, then
 * tests its size limit, compression and conversion to an attachment. fromURL gives an import
 * holding name, bytes and MIME type, or null when it refuses; compressAttachment then replaces
 * those in place or reports an error, and makeAttachment builds the attachment with its thumbnail.
 * The size limit is static and outlives a test, so the tests that set it put it back to 0, which
 * means no limit.
 */
#include "AttachmentsTests.h"

#include "support/AttachmentTestImages.h"
#include "platform/datamodel/MVAttachmentImport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>

namespace {
// An image of random pixels, which compresses badly.
QByteArray noisyPngBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same pixels, and so the same file size, on every run.
    QRandomGenerator random(7);
    // Format_RGB32 expects its top byte to be 0xFF, so that byte is forced while the other three
    // stay random.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString writeFile(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // The file is closed, and its buffered bytes written out, when it goes out of scope here, so
    // callers can read the path at once.
    return file.fileName();
}
} // namespace

void TestAttachmentImport::readsRegularFileKeepingItsName() {
    QTemporaryDir dir;
    // The name is kept exactly as the user sees it, odd characters and all.
    const QString name = QStringLiteral("Résumé; $(rm -rf ~) ..png");
    const QByteArray bytes = pngBytes(20, 10);
    const QString path = writeFile(QDir(dir.path()), name, bytes);
    const MVAttachmentImportPtr import = MVAttachmentImport::fromURL(QUrl::fromLocalFile(path));
    QVERIFY(import);
    QCOMPARE(import->name(), name);
    QCOMPARE(import->data(), bytes);
    QCOMPARE(import->mimeType(), QString("image/png"));
    QVERIFY(!import->isTooLarge());
    // A link to a regular file is that file.
    QVERIFY(QFile::link(path, dir.filePath("link.png")));
    const MVAttachmentImportPtr linked = MVAttachmentImport::fromURL(QUrl::fromLocalFile(dir.filePath("link.png")));
    QVERIFY(linked);
    // The import takes the name of the link the user chose, not that of its target.
    QCOMPARE(linked->name(), QString("link.png"));
    QCOMPARE(linked->data(), bytes);
}

void TestAttachmentImport::refusesWhatIsNotARegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a link to a FIFO") << "fifo-link";
    QTest::newRow("a link to a device that never ends") << "device-link";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a missing file") << "missing";
    QTest::newRow("an unsupported type") << "text";
    QTest::newRow("not a local file") << "remote";
}

void TestAttachmentImport::refusesWhatIsNotARegularFile() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.png");
    QUrl url = QUrl::fromLocalFile(fifo);
    // Covers both the plain FIFO, whose URL is already set above, and the one reached through a
    // link. The special nodes all carry a .png name, so the file type cannot be the reason they
    // are refused.
    if (kind.startsWith("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (kind == "fifo-link") {
        QVERIFY(QFile::link(fifo, dir.filePath("innocent.png")));
        url = QUrl::fromLocalFile(dir.filePath("innocent.png"));
    } else if (kind == "device-link") {
        QVERIFY(QFile::link("/dev/zero", dir.filePath("zero.png")));
        url = QUrl::fromLocalFile(dir.filePath("zero.png"));
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("folder.png"));
        url = QUrl::fromLocalFile(dir.filePath("folder.png"));
    } else if (kind == "missing") {
        url = QUrl::fromLocalFile(dir.filePath("gone.png"));
    } else if (kind == "text") {
        // The one row with an ordinary readable file: only its type can get it refused.
        url = QUrl::fromLocalFile(writeFile(QDir(dir.path()), "notes.txt", "plain"));
    } else if (kind == "remote") {
        url = QUrl("https://example.com/photo.png");
    }
    // Never blocks on the FIFO, never reads the device.
    QVERIFY(!MVAttachmentImport::fromURL(url));
}

void TestAttachmentImport::sizeLimit() {
    // Reads the limit before this test changes it, so it must run before any test that sets
    // another one.
    QCOMPARE(MVAttachmentImport::maxAttachmentSizeFormatted(), QString("10 MB"));
    MVAttachmentImport::setMaxAttachmentSize(100);
    // The limit is inclusive: 100 bytes pass a limit of 100, and 101 do not.
    const MVAttachmentImport exact("a.png", QByteArray(100, 'x'), "image/png");
    const MVAttachmentImport over("b.png", QByteArray(101, 'x'), "image/png");
    QVERIFY(!exact.isTooLarge());
    QVERIFY(over.isTooLarge());
    MVAttachmentImport::setMaxAttachmentSize(0);
    // The same object changes its answer, so the limit is read at each call and not stored when
    // the import is made.
    QVERIFY(!over.isTooLarge());
}

void TestAttachmentImport::compressionShrinksLargeImages() {
    // Noise hardly shrinks as PNG: 800 x 600 pixels of 3 bytes are about 1.4 MB, far above the
    // 60000 byte limit.
    const QByteArray png = noisyPngBytes(800, 600);
    MVAttachmentImport::setMaxAttachmentSize(60000);
    MVAttachmentImport import("holiday photo.png", png, "image/png");
    QVERIFY(import.isTooLarge());
    import.compressAttachment();
    // Reset before the checks, since a failing one returns at once and would leave the small limit
    // to later tests.
    MVAttachmentImport::setMaxAttachmentSize(0);
    QVERIFY(import.completedCompression());
    QCOMPARE(import.importErrorMessage(), QString());
    QVERIFY(import.data().size() <= 60000);
    QCOMPARE(import.mimeType(), QString("image/jpeg"));
    QCOMPARE(import.name(), QString("holiday photo.jpg"));
    QVERIFY(!QImage::fromData(import.data()).isNull());
}

void TestAttachmentImport::compressionOfAPdfFails() {
    const QByteArray pdf = "%PDF-1.4\n" + QByteArray(500, 'x');
    MVAttachmentImport import("manual.pdf", pdf, "application/pdf");
    import.compressAttachment();
    // Completed means that the attempt is over, not that it worked; the error message tells the
    // two apart. On failure the bytes and the name stay as they were.
    QVERIFY(import.completedCompression());
    QVERIFY(!import.importErrorMessage().isEmpty());
    QCOMPARE(import.data(), pdf);
    QCOMPARE(import.name(), QString("manual.pdf"));
}

void TestAttachmentImport::attachmentGetsThumbnail() {
    const MVAttachmentImport image("big.png", pngBytes(1200, 400), "image/png");
    const DMFileAttachmentPtr attachment = image.makeAttachment();
    QCOMPARE(attachment->name(), QString("big.png"));
    QCOMPARE(attachment->fileType(), int(DMFileAttachment::ImageFile));
    const QImage thumbnail = QImage::fromData(attachment->thumbnailData());
    QVERIFY(!thumbnail.isNull());
    // The thumbnail has to fit a 360 x 300 box; at the image's 3:1 shape the width is the tighter
    // bound, giving about 360 x 120.
    QVERIFY(thumbnail.width() <= 360 && thumbnail.height() <= 300);
    const MVAttachmentImport pdf("manual.pdf", "%PDF-1.4", "application/pdf");
    const DMFileAttachmentPtr document = pdf.makeAttachment();
    QVERIFY(document->thumbnailData().isEmpty());
    // Tells a document that has no thumbnail from one whose thumbnail has not been tried yet, as
    // both have empty data.
    QVERIFY(document->attemptedToLoadThumbnailData()); // none to be had
}
