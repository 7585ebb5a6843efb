/*
 * Runs the import of OnePux archives and checks what it leaves in the database and on disk. An
 * archive is built from a list of members, written to a file and handed to an
 * OLOnePuxImportOperation, while a delegate records the events in order. init() points the
 * application's data folder into a temporary one before each test, and cleanup() removes it
 * afterwards. That import() returns true does not mean that anything was stored: whether a run
 * completed or failed is read from the delegate's events.
 */
#include "support/TestFiles.h"
#include "StructuredTests.h"

#include "support/AttachmentTestImages.h"
#include "platform/datamodel/DMCategory.h"
#include "import/ImportServiceErrorDomain.h"
#include "support/ImportTestSupport.h"
#include "import/structured/JsonDecodingError.h"
#include "platform/datamodel/MVAttachmentImport.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "import/structured/OLOnePuxImportOperation.h"
#include "import/structured/OnePuxItemMapping.h"
#include "StructuredFixtures.h"
#include "ZipFixture.h"

#include <QDirIterator>

#include <QStandardPaths>
#include <QtTest>
#include <sys/stat.h>

using namespace ImportTestSupport;
using ZipFixture::Member;

// Whole member lists are cells of the test tables, so their type has to be known to Qt's meta-type
// system.
Q_DECLARE_METATYPE(QList<ZipFixture::Member>)

namespace {
// Packed as the attachment and compared with what the database holds after the import.
const QByteArray scanBytes("%PDF-scan");

// An archive that imports without error, which the failing rows then spoil in one place. Those
// rows insert at index 2, between export.data and the files folder, so keep the two JSON members
// first. 040755 is the Unix mode of a folder.
QList<Member> validMembers(const QByteArray& attributes = onePuxAttributesV3,
                           const QByteArray& data = onePuxTwoItemsData) {
    return {{"export.attributes", attributes},
            {"export.data", data},
            {"files/", {}, 040755},
            {"files/D1__scan.pdf", scanBytes}};
}

using TestFiles::tree;
// An export.data of one item per (document id, file name) pair, each with its attached file.
QByteArray documentItemsData(const QList<QPair<QByteArray, QByteArray>>& documents) {
    // The texts are joined into the JSON unescaped, so ids and file names must not hold quotes or
    // backslashes. The id also serves as uuid and title. The matching archive member joins id and
    // name with two underscores: P and photo.bmp belong to files/P__photo.bmp.
    QByteArrayList items;
    for (const auto& [id, file] : documents)
        items << "{\"uuid\": \"" + id +
                     "\", \"createdAt\": 1, \"updatedAt\": 2, \"state\": \"active\", "
                     "\"categoryUuid\": \"006\", \"overview\": {\"subtitle\": \"\", \"title\": \"" +
                     id + "\"}, \"details\": {\"documentAttributes\": {\"fileName\": \"" + file +
                     "\", \"documentId\": \"" + id + "\"}}}";
    return "{\"accounts\": [{\"attrs\": {}, \"vaults\": [{\"attrs\": {}, \"items\": [" + items.join(",") + "]}]}]}";
}
} // namespace

class TestOnePuxImport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dataHome;
    // Determined anew by init() for each test, below m_dataHome.
    QString m_appSupport;
    // One text of the form name/type for each statistics message of the latest import().
    QStringList m_statistics;

    std::shared_ptr<OLOnePuxImportOperation> operationFor(const QByteArray& archive) {
        return std::make_shared<OLOnePuxImportOperation>(
            QUrl::fromLocalFile(writeFile(QStringLiteral("export.1pux"), archive)));
    }
    // Runs the operation while recording its statistics messages. The messenger is shared, so the
    // sink is set on each call, and the list is cleared so that a test counts only its last
    // import. The result is true also for a run that ends in an error event.
    bool import(const std::shared_ptr<OLOnePuxImportOperation>& operation, RecordingDelegate& delegate) {
        m_statistics.clear();
        MVStatisticsMessenger::sharedMessenger().setSink(
            [this](const QString& name, int type) { m_statistics << QStringLiteral("%1/%2").arg(name).arg(type); });
        return run(operation, delegate);
    }
    // Nothing of any run stays under the data folder: only the (empty) Application Support.
    void verifyNothingLeftOnDisk() {
        // A failed comparison returns from this helper only: the calling test is marked as failed
        // but goes on.
        QCOMPARE(tree(m_dataHome.path()), QStringList{QDir(m_dataHome.path()).relativeFilePath(m_appSupport)});
    }

private slots:
    void init() {
        // The data folder is one of the test's own, given as XDG_DATA_HOME: the desktop's
        // paths, not Qt's test-mode ones.
        QStandardPaths::setTestModeEnabled(false);
        // Has to come before writableLocation(), which works out the path from this variable.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
        m_appSupport = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // cleanup() deletes this folder with all its contents, so it must lie below the temporary
        // one.
        QVERIFY(m_appSupport.startsWith(m_dataHome.path()));
        // The import does not create this folder and fails without it, as
        // missingApplicationSupportFailsBeforeUnpacking() shows.
        QVERIFY(QDir().mkpath(m_appSupport));
        setUp();
    }
    void cleanup() {
        cleanUp();
        QDir(m_appSupport).removeRecursively();
        // The setting holds for the whole process, and init() has turned it off.
        QStandardPaths::setTestModeEnabled(true);
    }

    void importsItemsIntoTheirCategories() {
        // A category with the fallback name exists beforehand and has its own icon. The second
        // item must join it and leave icon_custom.png alone; categoryCodes() shows that the icon
        // would otherwise be icon_folder.png.
        DMCategoryPtr existing = DMCategory::categoryWithName(QStringLiteral("Untitled Category"));
        existing->setImage(QStringLiteral("icon_custom.png"));
        existing->save();
        RecordingDelegate delegate;
        auto operation = operationFor(ZipFixture::archive(validMembers()));
        QVERIFY(import(operation, delegate));

        // The maximum is the number of items, and one step is reported for each.
        QCOMPARE(delegate.events, (QStringList{"started", "maximum 2", "step 1", "step 1", "completed"}));
        QCOMPARE(m_statistics.size(), 1);
        QCOMPARE(m_statistics.first(), MVStatisticsMessenger::nameForStatisticsAction(121) + QStringLiteral("/3"));
        // The fields are compared together with their order. Equal labels are not merged (Website
        // appears twice), the tags end up in one field, and an item with neither title nor fields
        // still makes an entry.
        QCOMPARE(importedEntries(),
                 (QStringList{
                     "entry 'Mail' in 'Login Items' (icon_shield.png) fav 1 icon '': Email=ada@example.org; "
                     "Username=ada; Password=pw-1; account-key=k-1; my password here=t-1; Password hint=t-2; "
                     "Telephone Number=t-3; X=t-4; Note=Two-factor on; Website=https://a.example.org; "
                     "sign-in=https://b.example.org; Website=https://c.example.org; Tags=work two words",
                     "entry '' in 'Untitled Category' (icon_custom.png) fav 0 icon '': ",
                 }));
        const QStringList labels = ImportTestSupport::labels();
        // Mode and masking are independent: Password has mode 1 and account-key mode 0, yet both
        // are masked. Other labels may exist besides these, and a failure prints the one that is
        // missing.
        for (const char* label :
             {"Email mode 0 masked 0", "Username mode 0 masked 0", "Password mode 1 masked 1",
              "account-key mode 0 masked 1", "my password here mode 0 masked 1", "Password hint mode 0 masked 0",
              "Telephone Number mode 8 masked 0", "X mode 0 masked 0", "Note mode 3 masked 0",
              "Website mode 7 masked 0", "sign-in mode 7 masked 0", "Tags mode 0 masked 0"})
            QVERIFY2(labels.contains(QString::fromLatin1(label)), label);
        // SQLite's hex() writes capital letters, hence toUpper(). The stored name has lost the
        // D1__ prefix it had in the archive.
        QCOMPARE(column(QStringLiteral("SELECT name || '=' || hex(data) FROM attachments;")),
                 QStringList{QStringLiteral("scan.pdf=") + QString::fromLatin1(scanBytes.toHex().toUpper())});
        // The URL can still be read after the run, although the folder it names is gone by then,
        // as the last line checks.
        QVERIFY(operation->unzipURL().toLocalFile().startsWith(m_appSupport + u'/'));
        QCOMPARE(QFileInfo(operation->unzipURL().toLocalFile()).fileName().size(), 36);
        verifyNothingLeftOnDisk();
    }

    void attachmentsMeetTheApplicationsLimit() {
        // Under a 3000-byte limit: a large picture is compressed and kept as JPEG, a large PDF
        // cannot be and is left out (its item stays), a small file of any kind is kept.
        MVAttachmentImport::setMaxAttachmentSize(3000);
        // 400 by 300 are 120,000 pixels: uncompressed, even one bit for each would take 15,000
        // bytes, well over the limit.
        const QByteArray bmp = bmpBytes(400, 300, Qt::darkGreen);
        const QByteArray data = documentItemsData({{"P", "photo.bmp"}, {"L", "long.pdf"}, {"N", "notes.odt"}});
        RecordingDelegate delegate;
        // The PDF comes to 5008 bytes, 8 of header and 5000 of filler, against the limit of 3000.
        // The 8 bytes of notes.odt pass unchanged.
        QVERIFY(import(operationFor(ZipFixture::archive({{"export.attributes", onePuxAttributesV3},
                                                         {"export.data", data},
                                                         {"files/", {}, 040755},
                                                         {"files/P__photo.bmp", bmp},
                                                         {"files/L__long.pdf", "%PDF-1.4" + QByteArray(5000, 'x')},
                                                         {"files/N__notes.odt", "PK small"}})),
                       delegate));
        // The limit is static and would otherwise still be 3000 in the tests that follow.
        MVAttachmentImport::setMaxAttachmentSize(0);
        QCOMPARE(delegate.events.last(), QStringLiteral("completed"));
        QCOMPARE(column(QStringLiteral("SELECT count(*) FROM entries;")), QStringList{"3"});
        // The compressed picture has a new extension to match its format. long.pdf is absent here,
        // though its item is among the three entries counted above.
        QCOMPARE(column(QStringLiteral("SELECT name FROM attachments ORDER BY name;")),
                 (QStringList{"notes.odt", "photo.jpg"}));
        // A JPEG file begins with the bytes FFD8FF, and SQLite gives 1 for a comparison that
        // holds, so the expected text means JPEG data of at most 3000 bytes.
        const QStringList jpeg =
            column(QStringLiteral("SELECT hex(substr(data, 1, 3)) || ' ' || (length(data) <= 3000) "
                                  "FROM attachments WHERE name = 'photo.jpg';"));
        QCOMPARE(jpeg, QStringList{"FFD8FF 1"});
        verifyNothingLeftOnDisk();
    }

    void sectionFieldsByKind() {
        // Version 4 only warns.
        RecordingDelegate delegate;
        // The document is the one the field decoding tests read, here followed through to the
        // database.
        QVERIFY(import(operationFor(ZipFixture::archive(
                           {{"export.attributes", R"({"version": 4})"}, {"export.data", onePuxFieldsDocument}})),
                       delegate));
        QCOMPARE(delegate.events.last(), QStringLiteral("completed"));
        // One ssh key field becomes four fields, with the private key taken from the metadata
        // (PRIV-B) and not from the outer record (PRIV-A). The country code us is written out as a
        // name, the date 1577836800 as a UTC time, and the month stays a plain number.
        QCOMPARE(importedEntries(),
                 QStringList{QStringLiteral(
                     "entry 'Mail' in 'Login Items' (icon_shield.png) fav 0 icon '': Username=ada; Password=pw-one; "
                     "PIN=1234; Sign in with=Example ID; E-mail=ada@example.org; "
                     "Home=1 Main St\nSpringfield, IL 62701\nUnited States; privateKey=PRIV-B; "
                     "publicKey=ssh-ed25519 AAAA; fingerprint=SHA256:xyz; keyType=ed25519; "
                     "Issued=2020-01-01 00:00:00; Expires=202812")});
        const QStringList labels = ImportTestSupport::labels();
        for (const char* label : {"PIN mode 2 masked 1", "Home mode 3 masked 0", "privateKey mode 1 masked 1",
                                  "Issued mode 4 masked 0", "E-mail mode 5 masked 0"})
            QVERIFY2(labels.contains(QString::fromLatin1(label)), label);
        verifyNothingLeftOnDisk();
    }

    void sectionFieldEdgeCases() {
        // The document's name climbs out of "files" to a file that exists: it is not attached.
        RecordingDelegate delegate;
        QVERIFY(import(operationFor(ZipFixture::archive({{"export.attributes", onePuxAttributesV3},
                                                         {"export.data", onePuxEdgeCasesData},
                                                         {"D1__scan.pdf", scanBytes}})),
                       delegate));
        QCOMPARE(delegate.events.last(), QStringLiteral("completed"));
        // Absent address parts keep their separators. The second line is made as city, comma,
        // state, zip: without a state, two spaces are left between the comma and 0150, and without
        // any of the parts only the comma stays. A field without a title is stored under an empty
        // label.
        QCOMPARE(importedEntries(),
                 QStringList{QStringLiteral(
                     "entry 'Card' in 'Credit Cards' (icon_creditcard.png) fav 0 icon '': "
                     "Website=https://x.example.org; =plain; Reminder=r; Secret=c; Nothing=; Where=Elm 1\n,; "
                     "Abroad=Oslo,  0150")});
        const QStringList labels = ImportTestSupport::labels();
        // The last text starts with a space because the name before it is empty. List elements are
        // compared whole, so it cannot match the end of another label.
        for (const char* label : {"Reminder mode 0 masked 1", "Secret mode 1 masked 1", " mode 0 masked 0"})
            QVERIFY2(labels.contains(QString::fromLatin1(label)), label);
        QCOMPARE(column(QStringLiteral("SELECT count(*) FROM attachments;")), QStringList{"0"});
        verifyNothingLeftOnDisk();
    }

    // Codes are numbers in text form. A leading blank and sign are accepted, so " +6" gives the
    // category of 6. Text without digits, a negative number, one too large for qint64 and numbers
    // without a category of their own (101, 999) fall back to the same name and icon.
    void categoryCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("001") << "001"
                             << "Login Items"
                             << "icon_shield.png";
        QTest::newRow("leading space and sign") << " +6"
                                                << "Documents"
                                                << "icon_professional_landscape.png";
        QTest::newRow("114") << "114"
                             << "SSH Keys"
                             << "icon_computer_gpg.png";
        QTest::newRow("115") << "115"
                             << "Crypto Wallets"
                             << "icon_finance_wallet.png";
        QTest::newRow("101") << "101"
                             << "Untitled Category"
                             << "icon_folder.png";
        QTest::newRow("999") << "999"
                             << "Untitled Category"
                             << "icon_folder.png";
        QTest::newRow("no digits") << "abc"
                                   << "Untitled Category"
                                   << "icon_folder.png";
        QTest::newRow("negative") << "-1"
                                  << "Untitled Category"
                                  << "icon_folder.png";
        QTest::newRow("huge") << "99999999999999999999999"
                              << "Untitled Category"
                              << "icon_folder.png";
    }
    void categoryCodes() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        // Both lookups take the parsed number, so parsing and tables are tested together without
        // running an import.
        const qint64 value = OLOnePuxImportOperation::categoryCodeValue(code);
        QCOMPARE(OLOnePuxImportOperation::localizedNameForCategoryType(value), name);
        QCOMPARE(OLOnePuxImportOperation::iconNameForCategoryType(value), icon);
    }

    // Each row changes the valid archive so that unpacking must stop, and gives the error code
    // expected for it. The limits that two of the rows exceed are set in the test function.
    void hostileArchivesAreRefused_data() {
        QTest::addColumn<QList<Member>>("members");
        QTest::addColumn<int>("code");
        const QByteArray outside = QFile::encodeName(m_dataHome.path());
        QList<Member> members = validMembers();
        members.insert(2, {"../escape.txt", "x"});
        QTest::newRow("parent folder") << members << int(ZipArchiveExtractor::UnsafeMember);
        members = validMembers();
        members.insert(2, {"files/../../../escape.txt", "x"});
        QTest::newRow("parent folder inside the name") << members << int(ZipArchiveExtractor::UnsafeMember);
        members = validMembers();
        // The path leads into the test's own data folder, so a file written there would be noticed
        // by verifyNothingLeftOnDisk().
        members.insert(2, {outside + "/absolute.txt", "x"});
        QTest::newRow("absolute name") << members << int(ZipArchiveExtractor::UnsafeMember);
        members = validMembers();
        members.insert(2, {"files\\..\\..\\escape.txt", "x"});
        QTest::newRow("backslashes") << members << int(ZipArchiveExtractor::UnsafeMember);
        members = validMembers();
        // 0120777 is the mode of a symbolic link, and the content is its target. The link has to
        // come before the file that is named through it, hence positions 2 and 3.
        members.insert(2, {"files/link", outside, 0120777});
        members.insert(3, {"files/link/escape.txt", "x"});
        QTest::newRow("link out of the folder") << members << int(ZipArchiveExtractor::UnsafeMember);
        members = validMembers();
        members.insert(2, {"files/secret.txt", "x", 0100644, "password"});
        QTest::newRow("encrypted member") << members << int(ZipArchiveExtractor::EncryptedMember);
        members = validMembers();
        // The four valid members and these eight make 12, over the limit of 10.
        for (int i = 0; i < 8; ++i)
            members << Member{"files/" + QByteArray::number(i), "x"};
        QTest::newRow("too many members") << members << int(ZipArchiveExtractor::LimitExceeded);
        members = validMembers();
        // 65,536 bytes against a limit of 32,768, with only five members, so it is the size that
        // counts here.
        members << Member{"files/zeros", QByteArray(64 * 1024, '\0')};
        QTest::newRow("too many bytes") << members << int(ZipArchiveExtractor::LimitExceeded);
        // The empty list tells the test function to write bytes that are not an archive.
        QTest::newRow("not a zip archive") << QList<Member>() << int(ZipArchiveExtractor::CannotOpen);
    }
    void hostileArchivesAreRefused() {
        QFETCH(QList<Member>, members);
        QFETCH(int, code);
        const QStringList before = snapshot();
        // The replacement text begins with the signature of a zip member but has nothing valid
        // behind it.
        auto operation =
            operationFor(members.isEmpty() ? QByteArray("PK\3\4 not really") : ZipFixture::archive(members));
        operation->setArchiveLimits({.maximumMembers = 10, .maximumTotalBytes = 32 * 1024, .maximumNameLength = 1024});
        RecordingDelegate delegate;
        QVERIFY(import(operation, delegate));
        // There is no maximum event, because the run ends before the items are counted.
        QCOMPARE(delegate.events, (QStringList{"started", "error"}));
        QCOMPARE(delegate.error.domain(), ZipArchiveExtractor::ErrorDomain);
        QCOMPARE(delegate.error.code(), code);
        QCOMPARE(m_statistics.size(), 1); // reported before anything can fail
        QCOMPARE(snapshot(), before);
        verifyNothingLeftOnDisk();
    }

    // The rows fail at different stages: a file that is absent, JSON that does not decode, and an
    // error of the database. The events show how far a run got; only the last row reaches the
    // items.
    void failuresLeaveNothing_data() {
        QTest::addColumn<QList<Member>>("members");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QStringList>("events");
        const QStringList decoding{"started", "error"};
        QTest::newRow("no export.attributes")
            << QList<Member>{{"export.data", onePuxTwoItemsData}} << FileReadingErrorDomain << decoding;
        QTest::newRow("attributes without version")
            << validMembers(R"({"description": "x"})") << JSONDecodingErrorDomain << decoding;
        QTest::newRow("version as text") << validMembers(R"({"version": "3"})") << JSONDecodingErrorDomain << decoding;
        QTest::newRow("no export.data") << QList<Member>{{"export.attributes", onePuxAttributesV3}}
                                        << FileReadingErrorDomain << decoding;
        // Half of the document cannot be valid JSON, since its outer brackets are never closed.
        QTest::newRow("export.data cut short")
            << validMembers(onePuxAttributesV3, onePuxTwoItemsData.left(onePuxTwoItemsData.size() / 2))
            << JSONDecodingErrorDomain << decoding;
        // The second item is refused by the database (a trigger of the test): the first goes too.
        QTest::newRow("data model failure")
            << validMembers() << ImportServiceErrorDomain << QStringList{"started", "maximum 2", "step 1", "error"};
    }
    void failuresLeaveNothing() {
        QFETCH(QList<Member>, members);
        QFETCH(QString, domain);
        QFETCH(QStringList, events);
        // The trigger is in place for each row but matters only in the last one: the second item
        // has an empty title, so its entry is refused after the first item has been reported as a
        // step.
        QVERIFY(fixture().manager()->execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN NEW.name = '' "
                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;")));
        // Taken after the trigger is created, so a difference found later can only come from the
        // import.
        const QStringList before = snapshot();
        RecordingDelegate delegate;
        QVERIFY(import(operationFor(ZipFixture::archive(members)), delegate));
        QCOMPARE(delegate.events, events);
        QCOMPARE(delegate.error.domain(), domain);
        if (domain == ImportServiceErrorDomain) {
            QCOMPARE(delegate.error.code(), int(ImportServiceErrorUnexpected));
            // The text given to RAISE in the trigger has to reach the reported error, so that the
            // cause is not lost.
            QVERIFY(delegate.error.failureReason().contains(QStringLiteral("refused by the test")));
        }
        QCOMPARE(snapshot(), before);
        QCOMPARE(column(QStringLiteral("SELECT count(*) FROM attachments;")), QStringList{"0"});
        // A transaction left open would take in later writes that have nothing to do with this
        // import.
        QVERIFY(!fixture().manager()->inTransaction());
        verifyNothingLeftOnDisk();
    }

    // init() has created the folder, so it is removed first. The import must not create it again,
    // which is why the tree is compared with an empty list and verifyNothingLeftOnDisk() does not
    // fit here.
    void missingApplicationSupportFailsBeforeUnpacking() {
        QVERIFY(QDir(m_appSupport).removeRecursively());
        const QStringList before = snapshot();
        RecordingDelegate delegate;
        QVERIFY(import(operationFor(ZipFixture::archive(validMembers())), delegate));
        QCOMPARE(delegate.events, (QStringList{"started", "error"}));
        QCOMPARE(snapshot(), before);
        QCOMPARE(tree(m_dataHome.path()), QStringList());
    }

    // An address's country is named in the user's language, like the other texts.
    void addressCountryInTheUsersLanguage() {
        // A default-constructed QLocale takes on the current default, kept here to be restored.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        RecordingDelegate delegate;
        // The result is stored and checked only after the locale is restored. A QVERIFY at this
        // place would return on failure and leave German set for the tests that follow.
        const bool imported = import(operationFor(ZipFixture::archive({{"export.attributes", onePuxAttributesV3},
                                                                       {"export.data", onePuxFieldsDocument}})),
                                     delegate);
        QLocale::setDefault(previous);
        QVERIFY(imported);
        QCOMPARE(column(QStringLiteral("SELECT f.value FROM fields f JOIN types t ON t.id = f.type_id "
                                       "WHERE t.name = 'Home';")),
                 QStringList{QStringLiteral("1 Main St\nSpringfield, IL 62701\nVereinigte Staaten")});
    }

    // What a killed run left unpacked goes before the next import, and at the next start
    // (removeLeftovers()); a link there is removed, never followed.
    void leftoversAreRemoved() {
        // Lies outside the data folder and is the target of the link made below: deleting through
        // that link would take kept.txt with it.
        QTemporaryDir elsewhere;
        const QString kept = elsewhere.filePath(QStringLiteral("kept.txt"));
        QVERIFY(QFile(kept).open(QIODevice::WriteOnly));
        // The first pass clears the old folder by running an import, the second by calling
        // removeLeftovers() directly.
        for (int run = 0; run < 2; ++run) {
            const QString old = OLOnePuxImportOperation::unpackingFolderPath() + QStringLiteral("/OLD-RUN/files");
            QVERIFY(QDir().mkpath(old));
            QVERIFY(QFile(old + QStringLiteral("/D1__scan.pdf")).open(QIODevice::WriteOnly));
            QVERIFY(QFile::link(elsewhere.path(), old + QStringLiteral("/link")));
            if (run == 0) {
                RecordingDelegate delegate;
                QVERIFY(import(operationFor(ZipFixture::archive(validMembers())), delegate));
                QCOMPARE(delegate.events.last(), QStringLiteral("completed"));
            } else {
                OLOnePuxImportOperation::removeLeftovers();
            }
            verifyNothingLeftOnDisk();
            QVERIFY(QFileInfo::exists(kept));
        }
    }

    // Every folder of the unpacked archive is the owner's alone, whatever the umask.
    void unpackedFoldersAreOwnerOnly() {
        QTemporaryDir destination;
        // With a umask of 0 the system takes away no permission bits, so the modes found are those
        // the extractor asked for. The old value is put back before the first check that could
        // return.
        const mode_t previous = umask(0);
        const bool unpacked = ZipArchiveExtractor().extractAll(
            writeFile(QStringLiteral("folders.1pux"),
                      ZipFixture::archive({{"files/", {}, 040755}, {"files/deep/er/D1__scan.pdf", scanBytes}})),
            destination.path(), nullptr);
        umask(previous);
        QVERIFY(unpacked);
        // A failed stat gives 01000, which the 0777 mask can never produce, so a path that does
        // not exist cannot pass for an expected mode.
        const auto mode = [&](const char* path) {
            struct stat info {};
            return ::stat(QFile::encodeName(destination.filePath(QString::fromLatin1(path))).constData(), &info) == 0
                       ? info.st_mode & 0777
                       : 01000;
        };
        // The archive asks for 0755 on files/ and has no members for deep and er, which the
        // extractor has to create itself. All three must end up as 0700.
        for (const char* folder : {"files", "files/deep", "files/deep/er"})
            QCOMPARE(mode(folder), mode_t(0700));
        QCOMPARE(mode("files/deep/er/D1__scan.pdf"), mode_t(0600));
    }

    // An account without items is not an error: the maximum is 0, no step follows, and the run
    // still completes.
    void emptyAccountListCompletes() {
        RecordingDelegate delegate;
        QVERIFY(
            import(operationFor(ZipFixture::archive(
                       {{"export.attributes", onePuxAttributesV3},
                        {"export.data", R"({"accounts": [{"attrs": {}, "vaults": [{"attrs": {}, "items": []}]}]})"}})),
                   delegate));
        QCOMPARE(delegate.events, (QStringList{"started", "maximum 0", "completed"}));
        QVERIFY(importedEntries().isEmpty());
        verifyNothingLeftOnDisk();
    }
};

// Returns the result of qExec to the caller, which has to check it: a value other than 0 means
// that a test failed.
int runOnePuxImportTests(int argc, char** argv) {
    TestOnePuxImport tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_onepuximport.moc"
