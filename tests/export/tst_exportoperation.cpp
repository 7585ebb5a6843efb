/*
 * Tests what the export formats have in common: their titles, how failures reach the delegate, and
 * what is left on disk afterwards. A kind name from the data table selects the operation, which
 * runs on a queue while a RecordingDelegate collects its reports. Tests that look for leftovers
 * point TMPDIR and XDG_CACHE_HOME into the fixture's folder, and restore them before the first
 * check that could end the test early.
 */
#include "ExportTestSupport.h"
#include "ExportTests.h"
#include "export/OLCSVExportOperation.h"
#include "export/OLImageExportOperation.h"
#include "export/OLPlainTextExportOperation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <stdexcept>

namespace {

// A kind that is not listed falls through to the base class; the rows named "base" rely on that.
std::shared_ptr<OLExportOperation> makeOperation(const QString& kind, const QString& path) {
    const QUrl url = QUrl::fromLocalFile(path);
    if (kind == u"csv")
        return std::make_shared<OLCSVExportOperation>(url);
    if (kind == u"text")
        return std::make_shared<OLPlainTextExportOperation>(url);
    if (kind == u"images")
        return std::make_shared<OLImageExportOperation>(url);
    return std::make_shared<OLExportOperation>(url);
}

// Enough entries, each with an attachment, to make every export file larger than a few bytes.
void addAttachedEntries() {
    // The passwords alone come to 20 * 40 = 800 characters and each attachment to 2000 bytes, well
    // above the 256 bytes allowed in the "disk full" rows. With fewer or smaller entries those
    // exports could fit and succeed.
    for (int i = 0; i < 20; ++i) {
        const DMEntryPtr entry = addEntry(QStringLiteral("Entry %1").arg(i), QStringLiteral("Bank"),
                                          {{QStringLiteral("Password"), QString(40, u'p')}});
        entry->addAttachment(DMFileAttachmentPtr::create(QStringLiteral("card.txt"), QByteArray(2000, 'c'),
                                                         QStringLiteral("text/plain")));
        // addEntry saved the entry before it had its attachment, so it is saved again.
        entry->save();
    }
}

} // namespace

void TestExportOperation::operationName_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");

    // These three kinds share their titles. Type 7 is not a known scope and falls back to the
    // title of the whole database.
    for (const char* kind : {"base", "csv", "text"}) {
        QTest::addRow("%s whole database", kind) << kind << 0 << "Export Database";
        QTest::addRow("%s favorites", kind) << kind << 1 << "Export Favorites";
        QTest::addRow("%s selection", kind) << kind << 2 << "Export Selected Entries";
        QTest::addRow("%s unknown", kind) << kind << 7 << "Export Database";
    }
    QTest::newRow("images whole database") << "images" << 0 << "Export All Images";
    QTest::newRow("images favorites") << "images" << 1 << "Export Favorites Images";
    QTest::newRow("images selection") << "images" << 2 << "Export Selected Entries Images";
    QTest::newRow("images unknown") << "images" << 7 << "Export All Images";
}

void TestExportOperation::operationName() {
    QFETCH(QString, kind);
    QFETCH(int, type);
    // The operation is not run, so the path need not exist.
    const auto operation = makeOperation(kind, QStringLiteral("/nowhere"));
    operation->setType(quint64(type));
    QTEST(operation->operationName(), "title");
}

// The base class has no format of its own: running it reports a failure without "started", creates
// no file and posts no statistics.
void TestExportOperation::baseRunFails() {
    ExportFixture fixture;
    addEntry(QStringLiteral("Bank"), QStringLiteral("Finance"), {});
    const QString path = fixture.path(QStringLiteral("base.csv"));
    StatisticsCollector statistics;
    RecordingDelegate delegate;
    runQueued(makeOperation(QStringLiteral("base"), path), delegate);
    QCOMPARE(delegate.events, QStringList{"failed ExportFailed"});
    QCOMPARE(delegate.reason, QStringLiteral("Unknown Export Operation Attempted"));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(statistics.names.isEmpty());
}

void TestExportOperation::failingWriteIsReported_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("destination"); // in the test's folder
    QTest::addColumn<qint64>("sizeLimit");    // 0: none
    QTest::addColumn<QStringList>("events");

    // Each format fails under its own exception name. The image export sends no "started", so its
    // failure is the one event.
    const QStringList csv{"started", "failed ExportFailed"};
    const QStringList text{"started", "failed OLPlainTextExportedException"};
    const QStringList images{"failed ImageExportFailed"};
    QTest::newRow("csv, missing folder") << "csv"
                                         << "missing/out.csv" << qint64(0) << csv;
    // An existing folder at the destination must not be replaced or written into.
    QTest::newRow("csv, destination is a folder") << "csv"
                                                  << "folder" << qint64(0) << csv;
    QTest::newRow("csv, disk full") << "csv"
                                    << "out.csv" << qint64(256) << csv;
    QTest::newRow("text, missing folder") << "text"
                                          << "missing/out.txt" << qint64(0) << text;
    QTest::newRow("text, destination is a folder") << "text"
                                                   << "folder" << qint64(0) << text;
    QTest::newRow("text, disk full") << "text"
                                     << "out.txt" << qint64(256) << text;
    QTest::newRow("images, missing folder") << "images"
                                            << "missing/out.zip" << qint64(0) << images;
    QTest::newRow("images, destination is a folder") << "images"
                                                     << "folder" << qint64(0) << images;
    QTest::newRow("images, disk full") << "images"
                                       << "out.zip" << qint64(256) << images;
}

void TestExportOperation::failingWriteIsReported() {
    QFETCH(QString, kind);
    QFETCH(QString, destination);
    QFETCH(qint64, sizeLimit);
    ExportFixture fixture;
    // Serves as the destination in the "destination is a folder" rows; the other rows find it
    // untouched.
    QVERIFY(QDir(fixture.files.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(QDir(fixture.files.path()).mkdir(QStringLiteral("tmp")));
    // Temporary files go into the test's own folder, where leftovers can be found and nothing from
    // other programs interferes.
    qputenv("TMPDIR", QFile::encodeName(fixture.path(QStringLiteral("tmp"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(fixture.path(QStringLiteral("tmp"))));
    addAttachedEntries();
    const QString path = fixture.path(destination);

    StatisticsCollector statistics;
    RecordingDelegate delegate;
    {
        // The limit applies to the whole process, so it is set after the entries are stored and
        // lifted at the end of this block, before the checks.
        std::optional<FileSizeLimit> limit;
        if (sizeLimit > 0)
            limit.emplace(sizeLimit);
        runQueued(makeOperation(kind, path), delegate);
    }
    // Asked for while both variables are still set, so that it names the folder the run used.
    const QString staging = OLImageExportOperation::stagingParentPath();
    qunsetenv("TMPDIR");
    qunsetenv("XDG_CACHE_HOME");
    // This check comes after the variables are unset, because a failing check returns from the
    // function at once and would leave them set for later tests.
    QTEST(delegate.events, "events");
    QVERIFY(!delegate.reason.isEmpty());
    QVERIFY(statistics.names.isEmpty());
    // Nothing of the export is left: no partial file, no temporary tree.
    QCOMPARE(QDir(fixture.files.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"folder", "tmp"}));
    // The folder used as a destination must still be there and still be empty.
    QVERIFY(
        QDir(fixture.path(QStringLiteral("folder"))).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QVERIFY(QDir(staging).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // The staging parent may remain in tmp, already checked to be empty; any other item fails the
    // test.
    for (const QString& item :
         QDir(fixture.path(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        QCOMPARE(fixture.path(QStringLiteral("tmp/")) + item, staging);
}

namespace {
// An export whose run fails in a way none of the exports foresaw.
class FailingExport : public OLExportOperation {
public:
    using OLExportOperation::OLExportOperation;
    // Throws a standard exception, not an ExportException, and does so before any report is sent.
    void main() override { throw std::length_error("no room for the entry list"); }
};
} // namespace

// An exception that leaves main() must become a report to the delegate, since one that escapes a
// thread ends the program. The general name ExportFailed is used, with the exception's what() text
// as the reason.
void TestExportOperation::unforeseenExceptionIsTheExportsFailure() {
    ExportFixture fixture;
    auto operation = std::make_shared<FailingExport>(QUrl::fromLocalFile(fixture.path(QStringLiteral("x.csv"))));
    RecordingDelegate delegate;
    runQueued(operation, delegate);
    QCOMPARE(delegate.events, QStringList{"failed ExportFailed"});
    QCOMPARE(delegate.reason, QStringLiteral("no room for the entry list"));
}

// The two destinations fail at different steps, and the reason has to tell which: without its
// folder the file cannot be created, while a folder in its place fails at opening.
void TestExportOperation::plainTextFailureNamesItsStep_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("reason"); // %1: the destination
    QTest::newRow("missing folder") << "missing/out.txt"
                                    << "Unable to create file at URL %1 for export";
    QTest::newRow("a folder in its place") << "folder"
                                           << "Unable to open file handle for url %1, error: ";
}

void TestExportOperation::plainTextFailureNamesItsStep() {
    QFETCH(QString, destination);
    QFETCH(QString, reason);
    ExportFixture fixture;
    QVERIFY(QDir(fixture.files.path()).mkdir(QStringLiteral("folder")));
    const QString path = fixture.path(destination);
    RecordingDelegate delegate;
    runQueued(std::make_shared<OLPlainTextExportOperation>(QUrl::fromLocalFile(path)), delegate);
    QCOMPARE(delegate.events, (QStringList{"started", "failed OLPlainTextExportedException"}));
    // Only the start is compared, because the text after "error: " comes from the system and can
    // vary.
    QVERIFY2(delegate.reason.startsWith(reason.arg(path)), qPrintable(delegate.reason));
}

void TestExportOperation::replacesWithOwnerOnlyFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("csv") << "csv";
    QTest::newRow("text") << "text";
    QTest::newRow("images") << "images";
}

// Exporting over an older file has to replace both its content and its permissions. The file may
// hold passwords, so it must end up readable by its owner alone even if the old one was open to
// others.
void TestExportOperation::replacesWithOwnerOnlyFile() {
    QFETCH(QString, kind);
    ExportFixture fixture;
    QVERIFY(QDir(fixture.files.path()).mkdir(QStringLiteral("tmp")));
    qputenv("TMPDIR", QFile::encodeName(fixture.path(QStringLiteral("tmp"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(fixture.path(QStringLiteral("tmp"))));
    addAttachedEntries();
    const QString path = fixture.path(QStringLiteral("export.out"));
    writeAll(path, "an older export that is longer than nothing");
    // The old file can be read by group and others, so permissions carried over from it would show
    // in the check below.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    RecordingDelegate delegate;
    runQueued(makeOperation(kind, path), delegate);
    qunsetenv("TMPDIR");
    qunsetenv("XDG_CACHE_HOME");
    QCOMPARE(delegate.events.last(), QStringLiteral("completed"));
    QVERIFY(!readAll(path).startsWith("an older export"));
    // A zip archive stores its entry names uncompressed, so the path can be searched for in the
    // raw bytes. The other two formats contain the entry's name as text.
    QVERIFY(readAll(path).contains(kind == u"images" ? QByteArray("Keyloft Images/Bank/Entry 0/card.txt")
                                                     : QByteArray("Entry 0")));
    // Qt also reports the rights of the current user, which repeat the owner's here. With those
    // masked out, exactly read and write for the owner must remain.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    // No temporary file may be left beside the destination.
    QCOMPARE(QDir(fixture.files.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"export.out", "tmp"}));
}
