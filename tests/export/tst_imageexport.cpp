/*
 * Runs the image export and inspects the zip archive it writes and the folders it used on the way.
 * The attachments pass through a staging folder below the cache folder, so the tests check both
 * that the archive has the right tree and that staging is cleaned up. init gives each row its own
 * database, output, temporary and cache folders through the shared g_fixture, and cleanup takes
 * them away. The helpers depend on that fixture and work only between the two.
 */
#include "support/TestFiles.h"
#include "platform/datamodel/DMCategory.h"
#include "ExportTestSupport.h"
#include "ExportTests.h"
#include "export/OLImageExportOperation.h"

#include <QStandardPaths>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// Set by init and reset by cleanup; null outside a running test.
std::unique_ptr<ExportFixture> g_fixture;

// What a folder holds, every item as its path below the folder (folders end with "/").
QStringList tree(const QString& folder) {
    return TestFiles::tree(folder, TestFiles::FolderMarks::Slash);
}

// The content is made from the file name given here, so a file that the export renamed can still
// be traced to its attachment.
DMEntryPtr addAttached(const QString& name, const QString& category, const QStringList& files) {
    const DMEntryPtr entry = addEntry(name, category, {});
    for (const QString& file : files)
        entry->addAttachment(DMFileAttachmentPtr::create(file, "content of " + file.toUtf8(),
                                                         DMFileAttachment::mimeTypeForFileName(file)));
    entry->save();
    return entry;
}

// Runs the export on a queue's thread, as the main window does, into out/export.zip; its
// reports arrive on the main thread.
QString runExport(RecordingDelegate& delegate, std::optional<QList<DMEntryPtr>> entries = std::nullopt) {
    // init has created "out", so the destination's folder exists.
    const QString path = g_fixture->path(QStringLiteral("out/export.zip"));
    const QUrl url = QUrl::fromLocalFile(path);
    auto operation = entries ? std::make_shared<OLImageExportOperation>(url, *entries)
                             : std::make_shared<OLImageExportOperation>(url);
    runQueued(operation, delegate);
    return path;
}

// Leaves out the folder entries, whose names end with "/". The result is sorted, as the map is.
QStringList files(const QMap<QString, QByteArray>& archive) {
    QStringList names;
    for (auto it = archive.begin(); it != archive.end(); ++it)
        if (!it.key().endsWith(u'/'))
            names << it.key();
    return names;
}

} // namespace

void TestImageExport::init() {
    g_fixture = std::make_unique<ExportFixture>();
    QVERIFY(QDir(g_fixture->files.path()).mkdir(QStringLiteral("tmp")));
    QVERIFY(QDir(g_fixture->files.path()).mkdir(QStringLiteral("out")));
    qputenv("TMPDIR", QFile::encodeName(g_fixture->path(QStringLiteral("tmp"))));
    // The cache folder is one of the test's own, given as XDG_CACHE_HOME: the desktop's
    // paths, not Qt's test-mode ones.
    QStandardPaths::setTestModeEnabled(false);
    // Unlike tmp and out, this folder is not created here; the export has to make it.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(g_fixture->path(QStringLiteral("cache"))));
}

// Qt Test calls this after a failed test too, so the environment and the test mode do not leak
// into later tests. The fixture goes last, when the variables no longer point into its folder.
void TestImageExport::cleanup() {
    qunsetenv("TMPDIR");
    qunsetenv("XDG_CACHE_HOME");
    QStandardPaths::setTestModeEnabled(true);
    g_fixture.reset();
}

// Covers the layout category/entry/file and the names used for duplicates and blanks. The second
// "Card" in Bank gets the folder "Card 1", repeated files get counters of their own, and an empty
// category or entry name becomes an "Untitled" one. The entry without attachments gets no folder.
void TestImageExport::archiveTree() {
    addAttached("Card", "Bank", {"a.pdf"});
    addAttached("Nothing attached", "Bank", {});
    addAttached("Card", "Bank", {"scan.pdf", "scan.pdf", "README", "README", "notes.txt"});
    addAttached("", "", {"photo.png"});

    RecordingDelegate delegate;
    const QString path = runExport(delegate);
    QCOMPARE(delegate.events, QStringList{"completed"}); // no "started" for this export
    const QMap<QString, QByteArray> archive = readArchive(path);
    // The keys are in the map's order, by character code: "Card 1/" comes before "Card/" because a
    // space sorts before a slash, and "README" before "notes.txt" because capitals sort first.
    QCOMPARE(archive.keys(),
             (QStringList{"Keyloft Images/", "Keyloft Images/Bank/", "Keyloft Images/Bank/Card 1/",
                          "Keyloft Images/Bank/Card 1/README", "Keyloft Images/Bank/Card 1/README 1",
                          "Keyloft Images/Bank/Card 1/notes.txt", "Keyloft Images/Bank/Card 1/scan 1.pdf",
                          "Keyloft Images/Bank/Card 1/scan.pdf", "Keyloft Images/Bank/Card/",
                          "Keyloft Images/Bank/Card/a.pdf", "Keyloft Images/Untitled Category/",
                          "Keyloft Images/Untitled Category/Untitled Entry/",
                          "Keyloft Images/Untitled Category/Untitled Entry/photo.png"}));
    QCOMPARE(archive.value("Keyloft Images/Bank/Card/a.pdf"), QByteArray("content of a.pdf"));
    // The second scan.pdf was renamed in the archive, but its content still carries the name it
    // was attached under.
    QCOMPARE(archive.value("Keyloft Images/Bank/Card 1/scan 1.pdf"), QByteArray("content of scan.pdf"));
    QCOMPARE(archive.value("Keyloft Images/Untitled Category/Untitled Entry/photo.png"),
             QByteArray("content of photo.png"));
    QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(tree(OLImageExportOperation::stagingParentPath()), QStringList{}); // the staging folder is gone
}

void TestImageExport::hostileNamesStayInside_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("archived"); // below "Keyloft Images/"

    // Each part is cleaned on its own: ".." becomes "__" and "." becomes "_", so none of them can
    // step out of its folder.
    QTest::newRow("dots") << ".."
                          << "."
                          << ".."
                          << "__/_/__";
    QTest::newRow("separators") << "a/b"
                                << "c\\d"
                                << "x/y.pdf"
                                << "a_b/c_d/x_y.pdf";
    QTest::newRow("absolute path") << "/"
                                   << "/tmp"
                                   << "/etc/passwd"
                                   << "_/_tmp/_etc_passwd";
    // The file name aims at the archive itself in the out folder. Each slash or backslash inside a
    // part becomes "_", so the three parts still make exactly three levels.
    QTest::newRow("climbing") << "../../.."
                              << "..\\.."
                              << "../../../../out/export.zip"
                              << ".._.._../.._../.._.._.._.._out_export.zip";
    // The NUL is added as a QChar, since a literal would stop there.
    QTest::newRow("control characters") << "tab\there"
                                        << "line\nbreak" << QString("nul") + QChar(0) + ".txt"
                                        << "tab_here/line_break/nul_.txt";
    // Cleaning leaves an empty name empty, and the export then puts "Untitled Attachment" in its
    // place.
    QTest::newRow("empty file name") << "Bank"
                                     << "Card"
                                     << ""
                                     << "Bank/Card/Untitled Attachment";
}

void TestImageExport::hostileNamesStayInside() {
    QFETCH(QString, category);
    QFETCH(QString, entry);
    QFETCH(QString, file);
    addAttached(entry, category, {file});

    RecordingDelegate delegate;
    const QString path = runExport(delegate);
    QCOMPARE(delegate.events, QStringList{"completed"});
    QFETCH(QString, archived);
    // One attachment must give exactly one file, under the cleaned path. The tree compared next
    // still has the application's cache folder, which stays behind empty.
    QCOMPARE(files(readArchive(path)), QStringList{"Keyloft Images/" + archived});
    // Nothing was written anywhere but the destination.
    QCOMPARE(tree(g_fixture->files.path()), (QStringList{"cache/", "cache/" + QCoreApplication::applicationName() + "/",
                                                         "out/", "out/export.zip", "tmp/"}));
}

void TestImageExport::leftoverTreeIsNotFollowed() {
    // What a killed run left is removed before the next export (and at start), and not archived
    // again; a link among it is removed, never followed.
    const QString staging = OLImageExportOperation::stagingParentPath();
    // This folder stands for files of somebody else that the links below lead to; a removal that
    // followed a link would delete them.
    QVERIFY(QDir(g_fixture->files.path()).mkpath(QStringLiteral("elsewhere/kept")));
    writeAll(g_fixture->path(QStringLiteral("elsewhere/kept/file.txt")), "not ours");
    // Has the form of a staging folder, the export's name with a dash and six characters, so it
    // counts as a leftover. No export has run yet, so mkpath creates the parent too.
    QVERIFY(QDir().mkpath(staging + QStringLiteral("/Keyloft Images-a1b2c3/Keyloft Images/Stale")));
    writeAll(staging + QStringLiteral("/Keyloft Images-a1b2c3/Keyloft Images/Stale/old.txt"), "stale");
    QVERIFY(
        QFile::link(g_fixture->path(QStringLiteral("elsewhere")), staging + QStringLiteral("/Keyloft Images-d4e5f6")));
    // A link without the dash and suffix does not match the names of staging folders and has to
    // stay.
    QVERIFY(QFile::link(g_fixture->path(QStringLiteral("elsewhere")), staging + QStringLiteral("/Keyloft Images")));
    addAttached("Card", "Bank", {"a.pdf"});

    RecordingDelegate delegate;
    const QString path = runExport(delegate);
    QCOMPARE(delegate.events, QStringList{"completed"});
    // The stale file must not turn up in the new archive.
    QCOMPARE(files(readArchive(path)), QStringList{"Keyloft Images/Bank/Card/a.pdf"});
    QCOMPARE(readAll(g_fixture->path(QStringLiteral("elsewhere/kept/file.txt"))), QByteArray("not ours"));
    // A name that is not one of ours stays; the staging of this run is gone.
    QCOMPARE(tree(staging), QStringList{"Keyloft Images/"});

    // Calls the removal directly, without an export: the folder with a suffix goes, the link
    // without one stays.
    QVERIFY(QDir().mkpath(staging + QStringLiteral("/Keyloft Images-g7h8i9")));
    OLImageExportOperation::removeLeftovers();
    QCOMPARE(tree(staging), QStringList{"Keyloft Images/"});
}

void TestImageExport::noAttachments_data() {
    QTest::addColumn<QString>("scope");
    QTest::newRow("whole database") << "whole";
    QTest::newRow("entries without attachments") << "list";
    QTest::newRow("an empty list, while others have attachments") << "empty";
}

// An export that finds nothing to archive has to fail with its own reason and leave neither an
// archive nor a staging folder, whether the scope is the database or a list.
void TestImageExport::noAttachments() {
    QFETCH(QString, scope);
    const DMEntryPtr plain = addEntry("Plain", "Bank", {{"Password", "x"}});
    const DMEntryPtr note = DMEntry::entryWithNote(QStringLiteral("text"));
    note->save();
    // With this entry present, an empty list mistaken for the whole database would find an
    // attachment and complete, and the test would fail.
    if (scope == u"empty")
        addAttached("Card", "Bank", {"a.pdf"});
    std::optional<QList<DMEntryPtr>> entries;
    if (scope == u"list")
        entries = QList<DMEntryPtr>{plain, note};
    else if (scope == u"empty")
        entries = QList<DMEntryPtr>{};

    RecordingDelegate delegate;
    const QString path = runExport(delegate, entries);
    QCOMPARE(delegate.events, QStringList{"failed ImageExportFailed"});
    QCOMPARE(delegate.reason, QStringLiteral("Keyloft found no images associated with the entries"));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(tree(OLImageExportOperation::stagingParentPath()), QStringList{});
}
