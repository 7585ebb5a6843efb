/*
 * Runs the Dashlane and Password Boss imports against a test database and checks the delegate's
 * events, the stored entries and categories, and the statistics sent. import() writes the input to
 * a file, starts collecting statistics and runs the operation that makeOperation() picks for the
 * kind. The failure tests take a snapshot() before the run and compare it afterwards, so an import
 * that ends in an error has to leave the database as it was.
 */
#include "StructuredTests.h"

#include "platform/datamodel/DMCategory.h"
#include "import/ImportServiceErrorDomain.h"
#include "support/ImportTestSupport.h"
#include "import/structured/JsonDecodingError.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "import/structured/OLDashlaneImportOperation.h"
#include "import/structured/OLPasswordBossImportOperation.h"
#include "import/structured/StructuredExportFile.h"
#include "StructuredFixtures.h"

#include <QtTest>

using namespace ImportTestSupport;

namespace {
// Anything but "Dashlane" gives the Password Boss operation, so a misspelt kind in a data row
// would run that one without notice.
std::shared_ptr<ImportOperationBase> makeOperation(const QString& kind, const QString& path) {
    if (kind == QLatin1String("Dashlane"))
        return std::make_shared<OLDashlaneImportOperation>(QUrl::fromLocalFile(path));
    return std::make_shared<OLPasswordBossImportOperation>(QUrl::fromLocalFile(path));
}
} // namespace

class TestJsonImports : public QObject {
    Q_OBJECT

    QStringList m_statistics;

    // Returns whether the run came to an end, not whether it succeeded: the failure tests also
    // expect true and then look at the delegate's error.
    bool import(const QString& kind, const QByteArray& input, RecordingDelegate& delegate) {
        // Emptied first, so that the list holds the events of this import alone.
        m_statistics.clear();
        // The messenger is shared by the whole process, so each import sets its own sink. An event
        // is kept as its name and type, such as a name followed by "/3".
        MVStatisticsMessenger::sharedMessenger().setSink(
            [this](const QString& name, int type) { m_statistics << QStringLiteral("%1/%2").arg(name).arg(type); });
        return run(makeOperation(kind, writeFile(kind + QStringLiteral(".json"), input)), delegate);
    }

private slots:
    // Qt Test calls this pair around each data row as well as around each plain test function.
    void init() { setUp(); }
    void cleanup() { cleanUp(); }

    void dashlaneEveryKindOfRecord() {
        RecordingDelegate delegate;
        QVERIFY(import(QStringLiteral("Dashlane"), dashlaneDocument, delegate));
        // The document gives two logins and one record of each of the twelve other kinds, so 14
        // entries are announced, followed by one step for each.
        QStringList expectedEvents{"started", "maximum 14"};
        for (int i = 0; i < 14; ++i)
            expectedEvents << QStringLiteral("step 1");
        QCOMPARE(delegate.events, expectedEvents << QStringLiteral("completed"));
        // One statistics event is expected for the whole import, not one per entry.
        QCOMPARE(m_statistics, QStringList{MVStatisticsMessenger::nameForStatisticsAction(120) + QStringLiteral("/3")});
        // The entries are listed in the order they are imported, with the logins first. Some names
        // are built from the record: the state IL gives 'IL Driver's License', and the phone's two
        // names give 'Ada Mobile'. The dictionary records get a fixed name such as 'Company', and
        // their fields use the file's keys in sorted order, so jobTitle comes before name.
        QCOMPARE(
            importedEntries(),
            (QStringList{
                "entry 'Example' in 'Logins' (category_default) fav 0 icon '': Email=ada@example.org; Username=ada; "
                "Password=pw-1; Website=example.org; Note=old account",
                "entry 'Bare' in 'Logins' (category_default) fav 0 icon '': Username=bob",
                "entry 'Home' in 'Addresses' (category_default) fav 0 icon '': Receiver=Ada; Street=1 Main St; "
                "City=Springfield; State=IL; Country=US; Zipcode=62701",
                "entry 'Checking' in 'Bank Accounts' (category_default) fav 0 icon '': Routing Number=BIC1; "
                "Identifier=Bank; "
                "Account Number=DE00 1234; Account Owner=Ada; Note=joint",
                "entry 'IL Driver's License' in 'Identity' (category_default) fav 0 icon '': Date of Birth=1990-01-02; "
                "Delivery Date=2010-03-04; Expire Date=2030-05-06; Full Name=Ada Lovelace; "
                "License Number=D123; Note=car; Sex=F; State=IL",
                "entry 'Personal Email' in 'Identity' (category_default) fav 0 icon '': Email=ada@example.org",
                "entry 'Ada Lovelace' in 'Identity' (category_default) fav 0 icon '': Date of Birth=10 Dec 1815; "
                "Date of Birth Area=London; Full Name=Ada Lovelace; Place of Birth=London; Pseudo=ada",
                "entry 'Ada Mobile' in 'Identity' (category_default) fav 0 icon '': Phone Number=+1 555 0100; "
                "Phone Type=mobile",
                "entry 'Ada Lovelace' in 'Social Security' (category_default) fav 0 icon '': Date of Birth=1990-01-02; "
                "Note=n; Sex=F; Number=078-05; Full Name=Ada Lovelace",
                "entry 'Company' in 'Companies' (category_default) fav 0 icon '': jobTitle=Programmer; name=Analytical "
                "Engines",
                "entry 'Passport' in 'Passports' (category_default) fav 0 icon '': expireDate=2031-01-01; number=P-1",
                "entry 'ID Card' in 'Identity' (category_default) fav 0 icon '': number=ID-9",
                "entry 'Credit Card' in 'Identity' (category_default) fav 0 icon '': cardNumber=4111 1111; "
                "securityCode=123",
                "entry 'Website' in 'Identity' (category_default) fav 0 icon '': website=https://ada.example.org",
            }));
    }

    void dashlaneNamesAndEmptyTexts() {
        RecordingDelegate delegate;
        QVERIFY(import(QStringLiteral("Dashlane"), dashlaneNamesDocument, delegate));
        QCOMPARE(delegate.events.last(), QStringLiteral("completed"));
        // A login without a title is named after its domain, and 'Untitled' if it has no domain
        // either. Generic names that repeat within one kind are numbered from the second on:
        // Personal Email, Personal Email 2, Personal Email 3. Blank texts of the fixed records
        // give no field, while a credit card keeps its key with a blank value, shown as "n=".
        QCOMPARE(
            importedEntries(),
            (QStringList{
                "entry 'd.example.org' in 'Logins' (category_default) fav 0 icon '': Website=d.example.org",
                "entry 'Untitled' in 'Logins' (category_default) fav 0 icon '': ",
                "entry 'CA Driver's License' in 'Identity' (category_default) fav 0 icon '': State=CA",
                "entry 'Driver's License' in 'Identity' (category_default) fav 0 icon '': ",
                "entry 'Personal Email' in 'Identity' (category_default) fav 0 icon '': Email=a@example.org",
                "entry 'Personal Email 2' in 'Identity' (category_default) fav 0 icon '': Email=b@example.org",
                "entry 'Personal Email 3' in 'Identity' (category_default) fav 0 icon '': Email=c@example.org",
                "entry 'Phone Number' in 'Identity' (category_default) fav 0 icon '': Phone Number=1; Phone Type=t",
                "entry 'Credit Card' in 'Identity' (category_default) fav 0 icon '': n=1",
                "entry 'Credit Card 2' in 'Identity' (category_default) fav 0 icon '': n=",
                "entry 'Credit Card 3' in 'Identity' (category_default) fav 0 icon '': ",
            }));
        // Only the lists that always ask for their category have one.
        QCOMPARE(column(QStringLiteral("SELECT name FROM categories ORDER BY name;")),
                 (QStringList{"Addresses", "Bank Accounts", "Identity", "Logins", "Social Security"}));
    }

    // The two kinds differ in what an export without records leaves behind: Dashlane creates five
    // categories regardless, Password Boss none.
    void emptyExportsComplete_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("categories");
        QTest::newRow("Dashlane") << "Dashlane"
                                  << QStringList{"Addresses", "Bank Accounts", "Identity", "Logins", "Social Security"};
        QTest::newRow("Password Boss") << "PasswordBoss" << QStringList();
    }
    void emptyExportsComplete() {
        QFETCH(QString, kind);
        QFETCH(QStringList, categories);
        RecordingDelegate delegate;
        QVERIFY(import(kind, "{}", delegate));
        // A maximum of 0 is still announced, and the run completes instead of ending in an error.
        QCOMPARE(delegate.events, (QStringList{"started", "maximum 0", "completed"}));
        QCOMPARE(column(QStringLiteral("SELECT name FROM categories ORDER BY name;")), categories);
        QVERIFY(importedEntries().isEmpty());
        // The transaction has to be closed even when there was nothing to store, or later writes
        // would land inside it.
        QVERIFY(!fixture().manager()->inTransaction());
    }

    void passwordBossFoldersAndFields() {
        RecordingDelegate delegate;
        QVERIFY(import(QStringLiteral("PasswordBoss"), passwordBossFoldersDocument, delegate));
        QCOMPARE(delegate.events,
                 (QStringList{"started", "maximum 4", "step 1", "step 1", "step 1", "step 1", "completed"}));
        // Unlike the Dashlane import, this one sends no statistics event on success.
        QVERIFY(m_statistics.isEmpty());
        // A chain of folders becomes a category named by its full path. 'Top' and 'Top/Mid' get
        // categories of their own although no entry here lies directly in them, and the separate
        // 'Mid' is not mixed up with 'Top/Mid'.
        QCOMPARE(column(QStringLiteral("SELECT name FROM categories ORDER BY name;")),
                 (QStringList{"Logins", "Mid", "Top", "Top/Mid", "Top/Mid/Low"}));
        // The third item has neither a name nor a category nor fields and is still imported as an
        // entry. failuresLeaveNothing() relies on it as the third item and as one that is not a
        // favourite.
        QCOMPARE(importedEntries(),
                 (QStringList{
                     "entry 'Deep' in 'Top/Mid/Low' (category_default) fav 1 icon '': phone=1; note=n; Phone=2; "
                     "username=ada; website=https://deep.example.org",
                     "entry 'Bank' in 'Logins' (category_default) fav 1 icon '': ",
                     "entry '' in '' () fav 0 icon '': ",
                     "entry '' in 'Top/Mid/Low' (category_default) fav 0 icon '': Notes=N; password=; phone=3",
                 }));
    }

    // A file beyond the limit is refused before it is read: a sparse file of that size costs
    // neither disk nor memory here.
    void oversizedFilesAreRefusedUnread_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("Dashlane") << "Dashlane";
        QTest::newRow("Password Boss") << "PasswordBoss";
    }
    void oversizedFilesAreRefusedUnread() {
        QFETCH(QString, kind);
        // The text is not complete JSON, so an import that did read the file would end in a
        // decoding error and not in the one expected below.
        const QString path = writeFile(kind + QStringLiteral(".json"), "{\"items\": [");
        // One byte above the limit is the smallest size that has to be refused.
        QVERIFY(QFile::resize(path, StructuredExportFile::MaximumFileSize + 1));
        const QStringList before = snapshot();
        RecordingDelegate delegate;
        // Calls run() directly because import() would write the file anew and undo the resize.
        QVERIFY(run(makeOperation(kind, path), delegate));
        // No maximum is announced: the refusal comes before any records are counted.
        QCOMPARE(delegate.events, (QStringList{"started", "error"}));
        QCOMPARE(delegate.error.domain(), FileReadingErrorDomain);
        QCOMPARE(delegate.error.code(), StructuredExportFile::FileTooLargeCode);
        QCOMPARE(delegate.error.localizedDescription(), QStringLiteral("The file is too large to import."));
        // The size is rounded up, so 64 MB and one byte reads as 65 MB; rounded down, the message
        // would call a 64 MB file too large for a 64 MB limit.
        QCOMPARE(delegate.error.failureReason(),
                 QStringLiteral("The file holds 65 MB; exports of up to 64 MB can be imported."));
        QCOMPARE(snapshot(), before);
    }

    void failuresLeaveNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QStringList>("events");
        // A file is decoded as a whole before the number of entries is announced, so a decoding
        // error follows directly on "started".
        const QStringList decoding{"started", "error"};
        QTest::newRow("Dashlane, not JSON")
            << "Dashlane" << QByteArray("{\"AUTHENTIFIANT\": [") << JSONDecodingErrorDomain << decoding;
        QTest::newRow("Dashlane, wrong type")
            << "Dashlane" << QByteArray(R"({"EMAIL": [{"email": 1}]})") << JSONDecodingErrorDomain << decoding;
        // Two logins, the address and the bank account are stored first, which makes four steps;
        // the driver's license is the fifth entry and is refused.
        QStringList fifth{"started", "maximum 14", "step 1", "step 1", "step 1", "step 1", "error"};
        QTest::newRow("Dashlane, fifth entry refused")
            << "Dashlane" << dashlaneDocument << ImportServiceErrorDomain << fifth;
        QTest::newRow("Password Boss, not JSON")
            << "PasswordBoss" << QByteArray("[1,") << JSONDecodingErrorDomain << decoding;
        // Folder B names a parent Z that is not in the file. This is valid JSON, so the error
        // comes from the import service's domain, but still before the maximum is announced.
        QTest::newRow("Password Boss, unknown parent")
            << "PasswordBoss"
            << QByteArray(R"({"folders": [{"id": "A", "name": "A"}, {"id": "B", "name": "B", "parent": "Z"}],
                              "items": [{"name": "x"}]})")
            << ImportServiceErrorDomain << decoding;
        // Going up from A leads to B and back to A, so a path built without a check for loops
        // would have no end.
        QTest::newRow("Password Boss, parent loop")
            << "PasswordBoss" << QByteArray(R"({"folders": [{"id": "A", "name": "A", "parent": "B"},
                                          {"id": "B", "name": "B", "parent": "A"}]})")
            << ImportServiceErrorDomain << decoding;
        QTest::newRow("Password Boss, third entry refused")
            << "PasswordBoss" << passwordBossFoldersDocument << ImportServiceErrorDomain
            << QStringList{"started", "maximum 4", "step 1", "step 1", "error"};
    }
    // A trigger refuses entries by name, which makes the database fail in the middle of an import.
    // ABORT undoes just the refused insert and leaves the transaction open, so the entries stored
    // before it vanish only if the import rolls back itself. The condition on is_favorite limits
    // the refusal to entries that are not favourites.
    void failuresLeaveNothing() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, input);
        QFETCH(QString, domain);
        QFETCH(QStringList, events);
        // The fifth Dashlane entry of the fixture and the third Password Boss item.
        QVERIFY(fixture().manager()->execute(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN NEW.name IN ('IL Driver''s License', '') "
            "AND NEW.is_favorite = 0 BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;")));
        // Gives the database some content before the snapshot, so the comparison also shows that a
        // rollback spares what was there before.
        DMCategory::categoryWithName(QStringLiteral("Existing"));
        const QStringList before = snapshot();
        RecordingDelegate delegate;
        QVERIFY(import(kind, input, delegate));
        QCOMPARE(delegate.events, events);
        QCOMPARE(delegate.error.domain(), domain);
        // Errors of the import service share one code and description and carry the cause in the
        // failure reason, so that reason has to be filled in. For the decoding errors just the
        // domain is compared here.
        if (domain == ImportServiceErrorDomain) {
            QCOMPARE(delegate.error.code(), int(ImportServiceErrorUnexpected));
            QCOMPARE(delegate.error.localizedDescription(),
                     QStringLiteral("An unexpected error occurred during import"));
            QVERIFY(!delegate.error.failureReason().isEmpty());
        }
        // Statistics belong to a completed import: even the Dashlane run that stored four entries
        // before failing sends none.
        QVERIFY(m_statistics.isEmpty());
        QCOMPARE(snapshot(), before);
        // A transaction left open would keep the database in a half-finished state for whatever
        // runs next.
        QVERIFY(!fixture().manager()->inTransaction());
    }
};

// Returns the result of qExec, which is 0 when all tests passed.
int runJsonImportTests(int argc, char** argv) {
    TestJsonImports tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_jsonimports.moc"
