/*
 * Drives attachment windows, viewers, export, compression and private copies through real widgets,
 * with test hooks standing in for dialogs and other applications. Window tests build attachments
 * in memory, let a controller choose the viewer and wait for it to load before they look at its
 * state. Export tests go through the challenge, then the folder panel, then the files on disk. The
 * prompts, challenge, compressor and opener are shared by the whole process, so whatever a test
 * installs has to be taken out before the locals it refers to are gone. Results that arrive
 * through the event loop are awaited with QTRY macros.
 */
#include "support/AttachmentTestImages.h"
#include "AttachmentsTests.h"
#include "support/DataModelFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/ScriptedPrompts.h"
#include "attachments/OLAttachmentCompressionRun.h"
#include "attachments/OLAttachmentExporter.h"
#include "attachments/OLAttachmentPrivateCopy.h"
#include "attachments/OLAttachmentWindow.h"
#include "attachments/OLAttachmentWindowController.h"
#include "attachments/OLAttachmentWindowOpener.h"
#include "attachments/OLAttachmentWindowSizing.h"
#include "attachments/OLCompressionProgressCellView.h"
#include "attachments/OLImageViewController.h"
#include "util/OLLockingNotifications.h"
#include "attachments/OLPDFAttachmentViewController.h"
#include "attachments/OLUnknownAttachmentViewController.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Lives for one test: init builds it and cleanup destroys it, so no test sees data from another.
std::unique_ptr<DataModelFixture> g_database;

DMFileAttachmentPtr attachment(const QString& name, const QByteArray& data, const QString& mimeType) {
    return DMFileAttachmentPtr(new DMFileAttachment(name, data, mimeType));
}

// A PDF of that many pages, drawn by Qt's own writer.
QByteArray pdfBytes(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The writer starts with a page already open, so a break is needed only between pages:
        // five pages take four calls.
        if (page > 0)
            writer.newPage();
        painter.drawText(100, 100, QStringLiteral("Page %1").arg(page + 1));
    }
    // The end of the PDF, with its cross-reference table, is written when the painter ends. Bytes
    // returned before that would not form a complete document.
    painter.end();
    return bytes;
}

// Returns the nine permission bits. A path that cannot be read gives -1, which equals no real
// mode, so a missing file fails a comparison with 0600 instead of passing by accident.
int mode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Shows the window and returns its viewer, or null if the controller chose another kind, which is
// how the tests check the choice. It waits up to 5 seconds for the loaded signal. A timeout is not
// reported here, so callers have to check the state they need.
template <class Viewer> Viewer* openViewer(OLAttachmentWindowController& controller) {
    controller.showWindow();
    auto* viewer = qobject_cast<Viewer*>(controller.viewer());
    if (viewer && !viewer->isLoaded()) {
        QSignalSpy loaded(viewer, &Viewer::loaded);
        loaded.wait(5000);
    }
    return viewer;
}

// Answers the password challenge and the folder chooser as the user would.
struct ExportScript {
    // 3 lets the export go on; exportFlow sets 2 to play a refused challenge.
    int status = 3;
    int challenges = 0;
    QString prompt;
    ScriptedPrompts prompts; // the folder panel: Cancel unless a folder is added
    qsizetype choosers() const { return prompts.askedPanels().size(); }
    ExportScript() {
        Prompts::install(&prompts);
        // The lambda keeps a pointer to this object and reads status when the challenge comes, so
        // a test may change status after construction. It answers at once, inside the exporter's
        // own call.
        OLAttachmentExporter::setChallenge(
            [this](QWidget*, const QString& text, OLAttachmentExporter::Completion done) {
                ++challenges;
                prompt = text;
                done(MVAuthorizationResult::resultWithStatus(status, {}));
            });
    }
    // An empty function removes the challenge, so the exporter keeps no lambda that points to a
    // destroyed script. The last case of exportFlow builds on this state.
    ~ExportScript() { OLAttachmentExporter::setChallenge({}); }
};

} // namespace

void TestAttachmentViewers::init() {
    g_database = std::make_unique<DataModelFixture>(false);
}

void TestAttachmentViewers::cleanup() {
    // Qt Test runs cleanup even after a failed check has left the test early. Resetting the hooks
    // here keeps lambdas and prompts that refer to that test's locals from reaching the next test.
    Prompts::install(nullptr);
    OLAttachmentCompressionRun::setCompressor({});
    OLUnknownAttachmentViewController::setOpener({});
    g_database.reset();
}

void TestAttachmentViewers::windowSizing_data() {
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("shown");
    const QSize visible(1600, 1000);
    // In a visible area of 1600 x 1000 the limits are 1560 x 960, 40 less each way. For 2000 x
    // 3000 the ratios are 0.78 and 0.32; the smaller gives 640 x 960. For 4000 x 2000 they are
    // 0.39 and 0.48, which gives 1560 x 780.
    QTest::newRow("too tall, height decides") << QSize(2000, 3000) << QSize(640, 960);
    QTest::newRow("too tall and wide, width decides") << QSize(4000, 2000) << QSize(1560, 780);
    // Height alone triggers the scaling: 900 fits, so the width stays 3000 although the screen has
    // only 1600.
    QTest::newRow("wide but not tall keeps its size") << QSize(3000, 900) << QSize(3000, 900);
    QTest::newRow("small keeps its size") << QSize(300, 200) << QSize(300, 200);
    (void)visible;
}

void TestAttachmentViewers::windowSizing() {
    QFETCH(QSize, content);
    QFETCH(QSize, shown);
    QCOMPARE(OLAttachmentWindowSizing::contentSize(content, QSize(1600, 1000)), shown);
    // The offset of 5 moves the origin both ways, from (10, 30) to (15, 35). The size is the
    // content plus 60 across, and plus 22 and 80 down: content shown at 640 x 960 gives a frame of
    // 700 x 1062.
    const QRect frame = OLAttachmentWindowSizing::windowFrame(content, QSize(60, 80), 22, QRect(10, 30, 1600, 1000), 5);
    QCOMPARE(frame, QRect(15, 35, shown.width() + 60, shown.height() + 22 + 80));
}

void TestAttachmentViewers::eachKindGetsItsViewer() {
    OLAttachmentWindowController image(attachment("scan.png", pngBytes(40, 30), "image/png"), 0);
    auto* imageViewer = openViewer<OLImageViewController>(image);
    QVERIFY(imageViewer);
    QVERIFY(!imageViewer->showsInvalidImageFormat());
    QCOMPARE(imageViewer->imageView()->image().size(), QSize(40, 30));
    // Only the start is compared, because the viewer's subtitle can also be in the title, as
    // pdfPagesInTheTitle shows.
    QVERIFY(image.window()->windowTitle().startsWith("scan.png"));

    OLAttachmentWindowController pdf(attachment("doc.pdf", pdfBytes(1), "application/pdf"), 0);
    QVERIFY(openViewer<OLPDFAttachmentViewController>(pdf));

    OLAttachmentWindowController text(attachment("notes.txt", "first line\nsecond: ünïcode", "text/plain"), 0);
    auto* textViewer = openViewer<OLUnknownAttachmentViewController>(text);
    QVERIFY(textViewer);
    QVERIFY(textViewer->showsText());
    // The letters outside ASCII make this a check of the decoding too: read as Latin-1, each would
    // turn into two characters.
    QCOMPARE(textViewer->shownText(), QString("first line\nsecond: ünïcode"));

    // Bytes that call themselves text but are not UTF-8 show only the size and date.
    OLAttachmentWindowController binary(attachment("blob.txt", QByteArray("\xff\xfe\x00\x01", 4), "text/plain"), 0);
    auto* binaryViewer = openViewer<OLUnknownAttachmentViewController>(binary);
    QVERIFY(binaryViewer);
    QVERIFY(!binaryViewer->showsText());
}

void TestAttachmentViewers::hostileImagesShowTheDocumentIcon_data() {
    QTest::addColumn<QByteArray>("bytes");
    // A PNG header that claims 100000 x 100000 pixels (40 GB decoded).
    QByteArray huge = pngBytes(8, 8);
    // In a PNG the 8-byte signature, a 4-byte chunk length and the 4 letters IHDR come first, so
    // width and height sit at offset 16 as two big-endian 4-byte numbers. Hex 000186a0 is 100000.
    huge.replace(16, 8, QByteArray::fromHex("000186a0000186a0"));
    QTest::newRow("huge dimensions") << huge;
    // The signature and header chunk take 8 + 25 = 33 bytes, so 60 bytes still hold a valid size
    // while the image data is cut short. This reaches a later stage of decoding than the row with
    // plain words.
    QTest::newRow("truncated") << pngBytes(64, 64).left(60);
    QTest::newRow("not an image") << QByteArray("plain words, not pixels");
}

void TestAttachmentViewers::hostileImagesShowTheDocumentIcon() {
    QFETCH(QByteArray, bytes);
    OLAttachmentWindowController controller(attachment("bad.png", bytes, "image/png"), 0);
    auto* viewer = openViewer<OLImageViewController>(controller);
    // The name and declared type lead to the image viewer even when the bytes are plain words. Bad
    // content is then the viewer's to handle, which has to end with an empty image and the
    // invalid-format state.
    QVERIFY(viewer);
    QVERIFY(viewer->showsInvalidImageFormat());
    QVERIFY(viewer->imageView()->image().isNull());
}

void TestAttachmentViewers::pdfPagesInTheTitle() {
    OLAttachmentWindowController one(attachment("one.pdf", pdfBytes(1), "application/pdf"), 0);
    auto* single = openViewer<OLPDFAttachmentViewController>(one);
    QCOMPARE(single->pageCount(), 1);
    // A single page has its own wording, without a position.
    QCOMPARE(single->windowSubtitle(), QString("1 page"));

    OLAttachmentWindowController five(attachment("five.pdf", pdfBytes(5), "application/pdf"), 0);
    auto* viewer = openViewer<OLPDFAttachmentViewController>(five);
    QCOMPARE(viewer->pageCount(), 5);
    QCOMPARE(viewer->windowSubtitle(), QString("page 1 of 5"));
    // Pages count from 1 here. The subtitle follows the page change and may do so only once events
    // are processed, so the next check waits.
    viewer->goToPage(3);
    QTRY_COMPARE(viewer->windowSubtitle(), QString("page 3 of 5"));
    QVERIFY(five.window()->windowTitle().contains("page 3 of 5"));

    OLAttachmentWindowController broken(attachment("broken.pdf", "%PDF-1.4 but nothing after", "application/pdf"), 0);
    auto* failed = openViewer<OLPDFAttachmentViewController>(broken);
    // A document that cannot be parsed still gets a PDF viewer, which reports the failure and
    // counts no pages.
    QVERIFY(failed->failedToLoad());
    QCOMPARE(failed->pageCount(), 0);
}

void TestAttachmentViewers::closeKeysAndLock() {
    OLAttachmentWindowOpener opener;
    opener.openWindows({attachment("a.png", pngBytes(10, 10), "image/png"),
                        attachment("b.png", pngBytes(10, 10), "image/png"),
                        attachment("c.png", pngBytes(10, 10), "image/png")});
    QList<OLAttachmentWindowController*> open = opener.windowControllers();
    QCOMPARE(open.size(), 3);
    QWidget* first = open.at(0)->window();
    // Ctrl+Q has to leave an attachment window open, while Ctrl+W and Escape each close just the
    // window they are sent to.
    QTest::keyClick(first, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(first->isVisible());
    QTest::keyClick(first, Qt::Key_W, Qt::ControlModifier);
    QTRY_COMPARE(opener.windowControllers().size(), 2);
    // The list is fetched again because the copy in open still holds the controller of the window
    // just closed.
    QTest::keyClick(opener.windowControllers().first()->window(), Qt::Key_Escape);
    QTRY_COMPARE(opener.windowControllers().size(), 1);
    // The lock is announced only through the notification centre, and the last window has to close
    // without a direct call to the opener.
    NotificationCenter::defaultCenter().post(OLApplicationWillLockNotification);
    QTRY_COMPARE(opener.windowControllers().size(), 0);
}

void TestAttachmentViewers::windowsOfOneCommandCascade() {
    OLAttachmentWindowOpener opener;
    opener.openWindows({attachment("a.png", pngBytes(10, 10), "image/png"),
                        attachment("b.png", pngBytes(10, 10), "image/png"),
                        attachment("c.png", pngBytes(10, 10), "image/png")});
    const QList<OLAttachmentWindowController*> open = opener.windowControllers();
    // The step is the height of a title bar, so each window leaves the title of the one before it
    // in view. The three offsets are 0, step and twice step.
    const int step = open.first()->titleBarHeight();
    QVERIFY(step > 0);
    for (int i = 0; i < open.size(); ++i) {
        QCOMPARE(open.at(i)->windowOriginOffset(), i * step);
        // The static_cast holds because the three attachments are PNG images. Positions are
        // compared only after the loads are done, so no window is still waiting for its content.
        QTRY_VERIFY(open.at(i)->viewer() && static_cast<OLImageViewController*>(open.at(i)->viewer())->isLoaded());
    }
    QCOMPARE(open.at(1)->window()->pos() - open.at(0)->window()->pos(), QPoint(step, step));
}

void TestAttachmentViewers::replacedImageIsJpegAndUndoable() {
    const DMFileAttachmentPtr picture = attachment("old.png", pngBytes(40, 30, Qt::red), "image/png");
    OLImageViewController viewer(picture);
    viewer.load();
    QTRY_VERIFY(viewer.isLoaded());
    viewer.startEditing();
    QImage replacement(20, 10, QImage::Format_RGB32);
    replacement.fill(Qt::green);
    // Name and bytes change together as one undo step. The name is stored as given, so no
    // extension is added.
    viewer.didUpdateImageAndName(replacement, "new");
    QCOMPARE(picture->name(), QString("new"));
    QVERIFY(picture->data().startsWith("\xff\xd8\xff")); // JPEG, whatever the source was
    QCOMPARE(viewer.undoStack()->undoText(), QString("Change Image"));
    // A single undo has to bring back the name, the stored bytes and the picture on screen. The
    // checks below look at each, since restoring the attachment alone would leave the view showing
    // the replacement.
    viewer.undoStack()->undo();
    QCOMPARE(picture->name(), QString("old.png"));
    QImage restored;
    QVERIFY(restored.loadFromData(picture->data()));
    QCOMPARE(restored.size(), QSize(40, 30));
    QCOMPARE(viewer.imageView()->image().size(), QSize(40, 30));
}

void TestAttachmentViewers::doubleClickOnlyWhileEditing() {
    QTemporaryDir dir;
    const QString chosen = dir.filePath("holiday.bmp");
    QImage bmp(16, 12, QImage::Format_RGB32);
    bmp.fill(Qt::yellow);
    QVERIFY(bmp.save(chosen, "BMP"));
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    // One answer is queued because one panel is expected: the double click made between
    // startEditing and stopEditing.
    prompts.addFile(chosen);
    const auto asked = [&prompts] { return prompts.askedPanels().size(); };
    const DMFileAttachmentPtr picture = attachment("old.png", pngBytes(40, 30), "image/png");
    OLImageViewController viewer(picture);
    viewer.resize(300, 200);
    viewer.show();
    viewer.load();
    QTRY_VERIFY(viewer.isLoaded());
    QTest::mouseDClick(viewer.imageView(), Qt::LeftButton);
    // Outside editing a double click must not even ask for a file, so the number of panels is
    // checked as well as the name.
    QCOMPARE(asked(), 0);
    QCOMPARE(picture->name(), QString("old.png"));
    viewer.startEditing();
    QTest::mouseDClick(viewer.imageView(), Qt::LeftButton);
    QCOMPARE(asked(), 1);
    // The attachment takes the file's name without its extension, which fits because the BMP is
    // stored as JPEG.
    QCOMPARE(picture->name(), QString("holiday"));
    QVERIFY(picture->data().startsWith("\xff\xd8\xff"));
    viewer.stopEditing();
    QTest::mouseDClick(viewer.imageView(), Qt::LeftButton);
    QCOMPARE(asked(), 1);
}

void TestAttachmentViewers::exportNamesAndModes() {
    QTemporaryDir dir;
    QFile(dir.filePath("report.pdf")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("report 1.pdf")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("README")).open(QIODevice::WriteOnly);
    // With "report.pdf" and "report 1.pdf" on disk, the first report becomes "report 2.pdf". That
    // file exists when the second is named, so it becomes "report 3.pdf". README has no extension,
    // so its number goes at the end.
    const QList<DMFileAttachmentPtr> attachments{
        attachment("report.pdf", "A", "application/pdf"), attachment("report.pdf", "B", "application/pdf"),
        attachment("README", "C", "text/plain"), attachment("../../escape.png", "D", "image/png"),
        attachment("sub/dir.png", "E", "image/png")};
    Error error;
    QVERIFY(OLAttachmentExporter::writeAttachments(attachments, dir.path(), &error));
    const auto read = [&](const QString& name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    QCOMPARE(read("report 2.pdf"), QByteArray("A"));
    QCOMPARE(read("report 3.pdf"), QByteArray("B"));
    QCOMPARE(read("README 1"), QByteArray("C"));
    // Names from the database become one component inside the chosen folder.
    const QStringList written = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Three files were there before and five attachments were written. Hidden files are listed
    // too, because a name made from "../../escape.png" could begin with a dot.
    QCOMPARE(written.size(), 3 + 5);
    for (const QString& name : written) {
        QVERIFY2(!name.contains('/'), qPrintable(name));
        // The three files made by the test have whatever mode the umask gave them, so only
        // exported files are held to 0600.
        if (name != "report.pdf" && name != "report 1.pdf" && name != "README")
            QCOMPARE(mode(dir.filePath(name)), 0600);
    }
    QVERIFY(!QFileInfo::exists(QFileInfo(dir.path()).dir().filePath("escape.png")));
    // "sub/dir.png" must not create a folder named sub.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void TestAttachmentViewers::exportFlow() {
    QTemporaryDir dir;
    const QList<DMFileAttachmentPtr> one{attachment("scan.png", pngBytes(4, 4), "image/png")};
    QWidget window;
    // Runs on through all the cases, so each expects exactly one more callback than the last.
    int results = 0;
    bool succeeded = false;
    Error reported;
    auto result = [&](bool success, const Error& error) {
        ++results;
        succeeded = success;
        reported = error;
    };
    {
        // Not authorised: success, no error, no folder asked for.
        ExportScript script;
        script.status = 2;
        // A folder is ready although none should be asked for. If the exporter opened the panel
        // anyway, the count of choosers would show it.
        script.prompts.addFile(dir.path());
        OLAttachmentExporter::exportAttachments(one, &window, result);
        QTRY_COMPARE(results, 1);
        QVERIFY(succeeded && !reported);
        QCOMPARE(script.choosers(), 0);
        QCOMPARE(script.prompt, QString("You must authenticate to export attachments"));
    }
    {
        // Authorised, folder chooser cancelled: nothing written.
        ExportScript script;
        OLAttachmentExporter::exportAttachments(one, &window, result);
        QTRY_COMPARE(results, 2);
        // Cancelling is reported like a finished export, with success and no error; only the
        // untouched folder tells them apart.
        QVERIFY(succeeded && !reported);
        QCOMPARE(script.choosers(), 1);
        QVERIFY(script.prompts.askedPanels().constFirst().folder);
        QCOMPARE(script.prompts.panelTitles(), QStringList{"Export to File"});
    }
    {
        ExportScript script;
        script.prompts.addFile(dir.path());
        OLAttachmentExporter::exportAttachments(one, &window, result);
        QTRY_COMPARE(results, 3);
        QVERIFY(succeeded && !reported);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"scan.png"});
    }
    // Without a challenge installed nothing leaves the database.
    OLAttachmentExporter::exportAttachments(one, &window, result);
    // The completion still runs, so a caller waiting for it is not left hanging.
    QTRY_COMPARE(results, 4);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"scan.png"});
}

void TestAttachmentViewers::exportWriteFailure() {
    QTemporaryDir dir;
    Error error;
    const QString missing = dir.filePath("gone/away");
    // The folder "gone" does not exist and the exporter does not create it, so the file cannot be
    // opened. The error has to name the attachment concerned.
    QVERIFY(!OLAttachmentExporter::writeAttachments({attachment("scan.png", "x", "image/png")}, missing, &error));
    QCOMPARE(error.domain(), OLAttachmentExporter::ErrorDomain);
    QCOMPARE(error.code(), 1);
    QCOMPARE(error.localizedDescription(), QString("Error when writing data from scan.png"));
    QCOMPARE(error.failureReason(), QString("Failed to write attachment data to file"));
}

void TestAttachmentViewers::compressionSheetCountsAndHandsBack() {
    // The limit is static and outlives the test, hence the call with 0 at the end.
    MVAttachmentImport::setMaxAttachmentSize(3000);
    const QByteArray bmp = bmpBytes(400, 300);
    const auto standard = MVAttachmentImportPtr::create("small.png", pngBytes(4, 4), "image/png");
    // Two images that can be shrunk surround a PDF of 8 + 4000 = 4008 bytes, over the limit of
    // 3000, that cannot. The failure in the middle shows that the run goes on past it.
    const QList<MVAttachmentImportPtr> tooLarge{
        MVAttachmentImportPtr::create("one.bmp", bmp, "image/bmp"),
        MVAttachmentImportPtr::create("doc.pdf", "%PDF-1.4" + QByteArray(4000, 'x'), "application/pdf"),
        MVAttachmentImportPtr::create("two.bmp", bmp, "image/bmp")};
    QWidget window;
    QList<MVAttachmentImportPtr> handedBack;
    bool handed = false;
    auto* run =
        new OLAttachmentCompressionRun(&window, {standard}, tooLarge, [&](const QList<MVAttachmentImportPtr>& imports) {
            handed = true;
            handedBack = imports;
        });
    QSignalSpy ended(run, &OLAttachmentCompressionRun::ended);
    // A QPointer turns null if the sheet is destroyed, so it cannot be left pointing to a dead
    // widget.
    QPointer<OLCompressionProgressViewController> sheet = run->sheet();
    QCOMPARE(sheet->totalProgressText(), QString("0/3 images processed"));
    QCOMPARE(sheet->actionButtonText(), QString("Cancel"));
    run->start();
    QTRY_COMPARE(sheet->actionButtonText(), QString("Done"));
    QCOMPARE(sheet->totalProgressText(), QString("3/3 images processed"));
    // A failed file counts as processed as well as an error, so the total still reaches 3 of 3 and
    // its row gets a checkmark beside the error text.
    QCOMPARE(sheet->totalErrorsText(), QString("(1 errors)"));
    QCOMPARE(sheet->progressValue(), 3);
    QVERIFY(sheet->cellView(1)->showsCheckmark());
    QCOMPARE(sheet->cellView(1)->errorText(), QString("This file cannot be compressed."));
    QVERIFY(sheet->cellView(0)->errorText().isEmpty());
    // Finishing the work hands nothing back; the Done button does.
    QVERIFY(!handed);
    sheet->doneButtonPressed();
    QVERIFY(handed);
    // The files that needed no compression come first, then the compressed ones in their given
    // order. The PDF that failed is left out.
    QCOMPARE(handedBack, (QList<MVAttachmentImportPtr>{standard, tooLarge.at(0), tooLarge.at(2)}));
    QTRY_COMPARE(ended.count(), 1);
    // The run does not delete itself. The test owns it and waits for ended before deleting it.
    delete run;
    MVAttachmentImport::setMaxAttachmentSize(0);
}

void TestAttachmentViewers::cancelledCompressionHandsNothingBack() {
    QSemaphore release;
    QAtomicInt started = 0;
    // The compressor waits on the semaphore, which holds the first job in progress while the test
    // sends Escape. That works only because it runs off the GUI thread, and for the same reason
    // the counter is atomic.
    OLAttachmentCompressionRun::setCompressor([&](const MVAttachmentImportPtr& import) {
        started.fetchAndAddOrdered(1);
        release.acquire();
        import->compressAttachment();
    });
    const QList<MVAttachmentImportPtr> tooLarge{MVAttachmentImportPtr::create("a.png", pngBytes(80, 80), "image/png"),
                                                MVAttachmentImportPtr::create("b.png", pngBytes(80, 80), "image/png")};
    QWidget window;
    bool handed = false;
    auto* run = new OLAttachmentCompressionRun(&window, {}, tooLarge,
                                               [&](const QList<MVAttachmentImportPtr>&) { handed = true; });
    QSignalSpy ended(run, &OLAttachmentCompressionRun::ended);
    run->start();
    QTRY_COMPARE(started.loadAcquire(), 1);
    QTest::keyClick(run->sheet(), Qt::Key_Escape); // Escape cancels while a compression runs
    // The release comes after Escape, so the cancel is in place before the first job can finish.
    // Two permits are given so that a second job started by mistake would end and be counted, not
    // block forever.
    release.release(2);
    // The compressor uses the semaphore and counter of this function by reference, so the run has
    // to end before they go out of scope.
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(started.loadAcquire(), 1); // the second one never started
    QVERIFY(!handed);
    delete run;
}

void TestAttachmentViewers::otherFilesOpenOnlyAsPrivateCopies() {
    OLAttachmentPrivateCopy::removeAll();
    QStringList opened;
    // Records the path and reports success, so no real application is started.
    OLUnknownAttachmentViewController::setOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    ScriptedPrompts answers({1, 0}); // Cancel first, then Open
    Prompts::install(&answers);
    auto controller = std::make_unique<OLAttachmentWindowController>(
        attachment("../secret plan.odt", "PK\x03\x04 not really", "application/vnd.oasis.opendocument.text"), 0);
    auto* viewer = openViewer<OLUnknownAttachmentViewController>(*controller);
    QVERIFY(viewer);
    viewer->openInAnotherApplication();
    // Gives a delayed answer the chance to arrive; without it the check for nothing opened could
    // pass too early.
    QCoreApplication::processEvents();
    QVERIFY(opened.isEmpty());
    viewer->openInAnotherApplication();
    QTRY_COMPARE(opened.size(), 1);
    const QString path = opened.first();
    QVERIFY(!QFileInfo(path).fileName().contains("/"));
    QVERIFY(path.startsWith(OLAttachmentPrivateCopy::parentFolder() + "/"));
    // The copy must not be placed beside the database file.
    QVERIFY(!path.startsWith(QFileInfo(g_database->path()).path()));
    // Only the owner may read the file, and both folders above it are closed to others as well.
    QCOMPARE(mode(path), 0600);
    QCOMPARE(mode(QFileInfo(path).path()), 0700);
    QCOMPARE(mode(OLAttachmentPrivateCopy::parentFolder()), 0700);
    QFile copy(path);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("PK\x03\x04 not really"));
    // Closing the window removes the copy.
    controller->window()->close();
    // Checked without waiting, so the copy has to be removed while close() runs, not later from
    // the event loop.
    QVERIFY(!QFileInfo::exists(path));
    // So does the sweep at start and lock, for copies a crash left behind.
    QVERIFY(QDir().mkpath(OLAttachmentPrivateCopy::parentFolder() + "/copy-left"));
    OLAttachmentPrivateCopy::removeAll();
    QVERIFY(!QFileInfo::exists(OLAttachmentPrivateCopy::parentFolder()));
}
