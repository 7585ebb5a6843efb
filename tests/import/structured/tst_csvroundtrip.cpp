/*
 * Checks that what thirteen importers store survives a CSV export, an import into an empty
 * database and a second export. sources() pairs input bytes with a factory for the operation that
 * reads them, importFile() and exportTo() run the operations and wait for their end, and
 * contents() turns a database into sorted lines that can be compared. The source database lives in
 * an inner scope, so its contents have to be taken before that scope ends and the target database
 * is made.
 */
#include "support/TestFiles.h"
#include "StructuredTests.h"

#include "support/DataModelFixture.h"
#include "import/ImportOperation.h"
#include "support/ImportTestSupport.h"
#include "import/MV1PasswordImportOperation.h"
#include "import/MVBitwardenImportOperation.h"
#include "import/MVEnpassImportOperation.h"
#include "import/MVKeepassImportOperation.h"
#include "import/MVKeeperImportOperation.h"
#include "import/MVLastPassImportOperation.h"
#include "import/MVRoboformImportOperation.h"
#include "import/MVmSecureImportOperation.h"
#include "export/OLCSVExportOperation.h"
#include "import/structured/OLDashlaneImportOperation.h"
#include "import/structured/OLOnePuxImportOperation.h"
#include "import/structured/OLPasswordBossImportOperation.h"
#include "StructuredFixtures.h"
#include "ZipFixture.h"

#include <QStandardPaths>
#include <QtTest>

using namespace ImportTestSupport;

namespace {

// Exports written the way each program writes them: a UTF-8 mark, CRLF, and cells with
// commas, quotes, line breaks and letters beyond ASCII.
const QByteArray lastPassCSV =
    "\xEF\xBB\xBFurl,username,password,totp,extra,name,grouping,fav\r\n"
    "https://lp.example,jo,\"p,w\"\"1\",JBSWY3DP,\"two\r\nlines\",LastPass login,Caf\xC3\xA9,1\r\n"
    "http://sn,,,,\"NoteType:Credit Card\nNumber:4111\nSecurity Code:123\",LastPass card,Cards,0\r\n";
// The second row is archived and leaves its address, login and notes cells blank; the doubled
// quotes in the first row's notes stand for single ones.
const QByteArray onePasswordCSV = "Title,Url,Username,Password,OTPAuth,Favorite,Archived,Tags,Notes,Type\n"
                                  "1P login,https://op.example,\"me, myself\",s3cret,otpauth://totp/a?secret=JBSWY3DP,"
                                  "true,false,web,\"note \"\"quoted\"\"\",Login\n"
                                  "1P old,,,,,false,true,,,Login\n";
// One login_uri cell holds two addresses with a line break between them, so a reader that splits
// rows at every line break would tear this record apart.
const QByteArray bitwardenCSV =
    "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp\r\n"
    "Work,1,login,BW login,,\"PIN: 12\",0,\"https://a.example\nhttps://b.example\",bw,pw,JBSWY3DP\r\n";
// There is no header row here, so a cell's meaning follows from its position alone.
const QByteArray mSecureCSV = "Personal,Login,mSecure login,note text,https://ms.example,ms,pw\n";
const QByteArray keepassCSV = "Account,Login Name,Password,Web Site,Comments\n"
                              "KeePass login,kp,\"pw|bar\",https://kp.example,\"first\nsecond\"\n";
// The rows differ in length: the first has a title and two label and value pairs, the second a
// title and a single text.
const QByteArray enpassCSV = "Enpass login,Account,123,*PIN,9876\nEnpass note,\"eggs and milk\"\n";
const QByteArray roboformCSV = "Name,Url,MatchUrl,Login,Pwd,Note,Folder,RfFieldsV2\n"
                               "RoboForm login,https://rf.example,,rf,pw,,/Banking\n";
const QByteArray keeperCSV = "Banking,Keeper login,kp,pw,https://keeper.example,call first,Shared\n";
// Two columns share the label Username and differ in the bracketed mode and masking, which the
// header check at the end of the test expects to find again as two columns. The cells hold a bare
// | as well as one behind a backslash, so the round trip covers both forms.
const QByteArray keyloftCSV = "Entry,Category,\"Username [text, masked]\",Username,Note Entry\n"
                              "Own login,Own,hidden|second,shown,\n"
                              "Own note name,Own,,,\"note \\| text\"\n";

// `name` is both the name of the file written for the import and the message shown when that
// import fails. `make` takes the address because the temporary directory exists only once the test
// runs.
struct Source {
    const char* name;
    QByteArray bytes;
    std::function<std::shared_ptr<ImportOperationBase>(const QUrl&)> make;
};

QList<Source> sources() {
    // The same class as for keyloft.csv, but with its own CSV format switched off. That switch is
    // left alone for keyloft.csv and for reading the exported file back.
    auto plain = [](const QUrl& url) {
        auto operation = std::make_shared<ImportOperation>(url, nullptr);
        operation->setUseKeyloftCSV(false);
        return operation;
    };
    const QByteArray onePux =
        ZipFixture::archive({{"export.attributes", onePuxAttributesV3}, {"export.data", onePuxTwoItemsData}});
    return {
        {"lastpass.csv", lastPassCSV, [](const QUrl& u) { return std::make_shared<MVLastPassImportOperation>(u); }},
        {"1password.csv", onePasswordCSV,
         [](const QUrl& u) { return std::make_shared<MV1PasswordImportOperation>(u); }},
        {"bitwarden.csv", bitwardenCSV, [](const QUrl& u) { return std::make_shared<MVBitwardenImportOperation>(u); }},
        {"msecure.csv", mSecureCSV, [](const QUrl& u) { return std::make_shared<MVmSecureImportOperation>(u); }},
        {"keepass.csv", keepassCSV, [](const QUrl& u) { return std::make_shared<MVKeepassImportOperation>(u); }},
        {"enpass.csv", enpassCSV, [](const QUrl& u) { return std::make_shared<MVEnpassImportOperation>(u); }},
        {"roboform.csv", roboformCSV, [](const QUrl& u) { return std::make_shared<MVRoboformImportOperation>(u); }},
        {"keeper.csv", keeperCSV, [](const QUrl& u) { return std::make_shared<MVKeeperImportOperation>(u); }},
        {"keyloft.csv", keyloftCSV, [](const QUrl& u) { return std::make_shared<ImportOperation>(u, nullptr); }},
        {"plain.csv", "Entry,Category,Website\nPlain login,Plain,https://plain.example\n", plain},
        {"export.1pux", onePux, [](const QUrl& u) { return std::make_shared<OLOnePuxImportOperation>(u); }},
        {"dashlane.json", dashlaneDocument,
         [](const QUrl& u) { return std::make_shared<OLDashlaneImportOperation>(u); }},
        {"passwordboss.json", passwordBossDocument,
         [](const QUrl& u) { return std::make_shared<OLPasswordBossImportOperation>(u); }},
    };
}

// Records how an export ended, so that exportTo() can wait for `done` and then tell success from
// failure by the reason.
class ExportWaiter : public ExportOperationDelegate {
public:
    void exportStarted() override {}
    void exportCompleted() override { done = true; }
    // A failure sets `done` as well, so the wait ends at once and not after the full timeout.
    void exportFailed(const ExportException& exception) override {
        failure = exception.reason();
        done = true;
    }
    bool done = false;
    QString failure;
};

// Exports the current database to `path` and returns true only if the export ended within the time
// limit without a failure reason. After the queue is finished, qWaitFor still runs the event loop
// for up to 20 seconds, so callbacks that arrive as posted events are delivered too.
bool exportTo(const QString& path) {
    auto operation = std::make_shared<OLCSVExportOperation>(QUrl::fromLocalFile(path));
    operation->setOrlithCSV(true);
    ExportWaiter waiter;
    operation->setDelegate(&waiter);
    OperationQueue queue(QStringLiteral("export"));
    queue.addOperation(operation);
    queue.waitUntilAllOperationsAreFinished();
    return QTest::qWaitFor([&] { return waiter.done; }, 20000) && waiter.failure.isEmpty();
}

// A run that finishes but leaves an error in the delegate counts as failed too. The error is
// logged here because the caller's message names just the input.
bool importFile(const std::shared_ptr<ImportOperationBase>& operation) {
    RecordingDelegate delegate;
    if (!run(operation, delegate) || delegate.error) {
        qWarning("%s", qPrintable(delegate.error.toString()));
        return false;
    }
    return true;
}

using TestFiles::readAll;

// Every field of an ordinary entry, as entry / label name, mode, masking / value, sorted;
// notes as their name and text.
QStringList contents(DataModelFixture& database) {
    // The LEFT JOINs keep entries that have no category or no fields: they give one line with
    // blank parts instead of vanishing from the comparison. An entry with three fields gives three
    // lines. Ids and favourite marks are left out of the lines, so this comparison does not cover
    // them.
    QStringList lines;
    for (const SqlRow& row : database.manager()->rowsFor(QStringLiteral(
             "SELECT e.type, e.name, c.name AS category, t.name AS label, t.mode, t.is_masked, f.value "
             "FROM entries e LEFT JOIN categories c ON c.id = e.category_id LEFT JOIN fields f ON f.entry_id = e.id "
             "LEFT JOIN types t ON t.id = f.type_id;")))
        lines << QStringList{row.value(QStringLiteral("type")).toString(),
                             row.value(QStringLiteral("category")).toString(),
                             row.value(QStringLiteral("name")).toString(),
                             row.value(QStringLiteral("type")).toInt() == DMEntry::EntryTypeNote
                                 ? QString()
                                 : QStringLiteral("%1 %2 %3")
                                       .arg(row.value(QStringLiteral("label")).toString(),
                                            row.value(QStringLiteral("mode")).toString(),
                                            row.value(QStringLiteral("is_masked")).toString()),
                             row.value(QStringLiteral("value")).toString()}
                     .join(u'/');
    // The query sets no order, and the two databases may store their rows differently, so the
    // lines are sorted before they are compared.
    lines.sort();
    return lines;
}

} // namespace

class TestCSVRoundTrip : public QObject {
    Q_OBJECT

    QTemporaryDir m_dataHome;

private slots:
    // Points the application data location into a temporary directory, away from the user's own
    // data. writableLocation() only names the directory, so it has to be created here.
    void init() {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
        QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    }

    // Every importer fills one database; its own CSV export, imported into a new database and
    // exported again, gives the same file, and both databases hold the same entries, fields,
    // values, labels and note names.
    void everyImporterRoundTrips() {
        QTemporaryDir files;
        const QString first = files.filePath(QStringLiteral("first.csv"));
        const QString second = files.filePath(QStringLiteral("second.csv"));
        // Declared outside the inner block because it is compared after the source database is
        // gone.
        QStringList imported;
        {
            DataModelFixture source(true);
            for (const Source& input : sources()) {
                const QString path = files.filePath(QString::fromLatin1(input.name));
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(input.bytes) == input.bytes.size());
                // Closing flushes the bytes to disk before the importer opens the same path.
                file.close();
                QVERIFY2(importFile(input.make(QUrl::fromLocalFile(path))), input.name);
            }
            QVERIFY(exportTo(first));
            imported = contents(source);
        }
        DataModelFixture target(true);
        QVERIFY(importFile(std::make_shared<ImportOperation>(QUrl::fromLocalFile(first), nullptr)));
        QVERIFY(exportTo(second));

        const QByteArray written = readAll(first);
        // The header's cells: none of ours holds a quote or a line break.
        QStringList header{QString()};
        bool quoted = false;
        // Commas inside quotes belong to the cell: "Username [text, masked]" stays one column,
        // where a plain split at commas would give two and miss the name looked for below.
        for (const QChar c : QString::fromUtf8(written.left(written.indexOf('\n')))) {
            if (c == u'"')
                quoted = !quoted;
            else if (c == u',' && !quoted)
                header << QString();
            else
                header.last() += c;
        }
        QCOMPARE(QSet<QString>(header.begin(), header.end()).size(), header.size()); // no column written twice
        QVERIFY(header.contains(QStringLiteral("Username [text]")));
        QVERIFY(header.contains(QStringLiteral("Username [text, masked]")));
        // Comparing lists of lines makes a failure point to the first line that differs instead of
        // to two whole files.
        QCOMPARE(QString::fromUtf8(readAll(second)).split(u'\n'), QString::fromUtf8(written).split(u'\n'));
        // Equal files are not enough: a value the export drops would be absent from both.
        // Comparing the databases shows such a loss.
        QCOMPARE(contents(target), imported);
    }
};

int runCSVRoundTripTests(int argc, char** argv) {
    TestCSVRoundTrip tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_csvroundtrip.moc"
