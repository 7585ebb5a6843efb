/*
 * Tests an encrypted SQLite store mostly from the outside: a case builds a small database, closes
 * it, then damages, swaps, copies or removes files, or cuts a process off in the middle of a
 * write, and checks what the next open reports and finds. Refusals are checked by error code and,
 * where it matters, by comparing the file's bytes before and after. The binary also serves as its
 * own helper: started with the child flag, main() runs a role that the parent kills with SIGKILL,
 * which leaves the files as a crash would. All paths come from a counter in one temporary
 * directory or from a case's own folder, so the cases do not share databases.
 */
#include "support/TestFiles.h"
#include "support/TestMain.h"
#include "platform/sealbase/SealbaseFileHeader.h"
#include "platform/sealbase/SealbaseFiles.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/sealbase/SealbaseRandom.h"
#include "SealbaseTestChild.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {
const QString Password = QStringLiteral("correct horse battery");
// makeDatabase() starts every entry name with this, so finding these bytes in a file means that
// row text was written unsealed.
const QByteArray Marker = "plainly-visible-secret";
// Far below the default of 256000, to keep the many key derivations in these cases quick.
constexpr int TestIterations = 1000;

using TestFiles::readAll;

// Two equal hashes taken before and after an operation show that it did not alter the file.
QByteArray hashOf(const QString& path) {
    return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256);
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Page `n` (1-based) of a sealed file's bytes.
QByteArray pageOf(const QByteArray& file, int n) {
    // The first 4096 bytes are the file header, so page 1 starts at 4096, not at 0. Passing 0
    // gives the header itself, which olderPagesAreTampering() uses.
    return file.mid(qsizetype(n) * 4096, 4096);
}

void putPage(QByteArray& file, int n, const QByteArray& page) {
    // Replaces as many bytes as it puts in, so the later pages stay where they are.
    file.replace(qsizetype(n) * 4096, 4096, page);
}

quint32 be32(const QByteArray& b, qsizetype off) {
    // Through unsigned char, because a plain char above 0x7f may be negative and would fill the
    // upper bits when widened.
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + off);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

void putBe32(QByteArray& b, qsizetype off, quint32 v) {
    // The highest byte goes first, in the big-endian order that SQLite uses in journals.
    for (int i = 0; i < 4; ++i)
        b[off + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
}

SealbaseFileHeader newHeader() {
    SealbaseFileHeader header;
    // Logs instead of using QVERIFY, which returns without a value and so fits only void
    // functions.
    if (Error e = SealbaseFileHeader::createNew(TestIterations, &header))
        qWarning() << e.toString();
    return header;
}

// The test's own copy of the user's configuration.
struct PrivateDefaults {
    // Declared before the defaults because their path is built from it; in reverse order, the
    // defaults are destroyed before the folder is removed.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("Keyloft.conf"))};
};

// Finds what must never reach the disk.
void verifyNoPlaintext(const QByteArray& bytes, const char* what) {
    // An empty array contains none of the strings below and would pass without proving anything.
    QVERIFY2(!bytes.isEmpty(), what);
    QVERIFY2(!bytes.contains(Marker), what);
    // An ordinary SQLite file begins with this text, so its absence shows that the first page is
    // sealed as well.
    QVERIFY2(!bytes.contains("SQLite format 3"), what);
    QVERIFY2(!bytes.contains(Password.toUtf8()), what);
}

// Counts the callbacks and keeps their errors. One recorder may serve several managers in turn, so
// its totals add up across them.
class Recorder : public SealbaseManagerDelegate {
public:
    void didOpenDatabase(SealbaseManager*) override {
        ++opened;
        // Kept so that a case can tell which thread the callback ran on.
        openThread = std::this_thread::get_id();
    }
    void didCreateDatabase(SealbaseManager* m) override {
        ++created;
        // Runs SQL on the manager from inside its own callback, so it records true only if the new
        // database is already open and the call neither fails nor blocks.
        createdWhileOpen = m->isOpen() && m->execute(QStringLiteral("CREATE TABLE made_in_callback (x)"));
    }
    void didEncounterDatabaseError(SealbaseManager*, const Error& e) override { errors << e; }
    void didEncounterRekeyError(SealbaseManager*) override { ++rekeyErrors; }

    int opened = 0;
    int created = 0;
    bool createdWhileOpen = false;
    std::thread::id openThread;
    QList<Error> errors;
    int rekeyErrors = 0;
};
} // namespace

class TestSealbase : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    // Only makes up a name, db1.db, db2.db and so on; no file is created, which the creation cases
    // rely on.
    QString newPath() { return m_dir.filePath(QStringLiteral("db%1.db").arg(++m_files)); }

    // A fresh database with `rows` entries, left open.
    std::unique_ptr<SealbaseManager> makeDatabase(const QString& path, int rows, int bodySize = 40) {
        auto db = std::make_unique<SealbaseManager>(path);
        // Has to come before the creation, which writes the iteration count into the file's
        // header.
        db->setKdfIterations(TestIterations);
        Error e;
        if (!db->createKeyloftDatabaseWithPassword(Password, &e))
            qWarning() << e.toString();
        db->execute(QStringLiteral("CREATE TABLE entries (id INTEGER PRIMARY KEY, name TEXT, body BLOB)"));
        // One transaction around all inserts: otherwise each row would be a commit of its own,
        // with its own journal.
        db->beginTransaction();
        // Names count from 0 but row ids from 1, so the entry with id 1 has a name ending in 0 and
        // id 150 one ending in 149.
        for (int i = 0; i < rows; ++i)
            db->execute(QStringLiteral("INSERT INTO entries (name, body) VALUES (?, ?)"),
                        {QString::fromLatin1(Marker) + QString::number(i), QByteArray(bodySize, 'b')});
        db->commitTransaction();
        return db;
    }

    static qlonglong count(SealbaseManager& db) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM entries")).toLongLong();
    }

    static QString integrity(SealbaseManager& db) {
        // SQLite answers with the single row "ok" for a sound database, otherwise with
        // descriptions of the problems, of which this gives the first.
        return db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    }

    // Runs this binary as a child in `role` and kills it once it prints `signal`.
    void killChildAt(const char* role, const QString& path, const QByteArray& signal) {
        QProcess child;
        // The child's error output goes straight to this process's own, so its messages show up in
        // the test log; only standard output is read here.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(SealbaseTestChild::Flag), QString::fromLatin1(role), path, Password});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        // A read may bring just a part of the word, so the output is collected until it contains
        // the whole signal.
        while (!out.contains(signal)) {
            QVERIFY2(child.waitForReadyRead(30000), "the child never reached its kill point");
            out += child.readAllStandardOutput();
        }
        // The signal cannot be caught: no rollback, close or destructor runs in the child, and its
        // files stay exactly as they were.
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished());
        // A child that ended by itself would show a normal exit, and the case would not have
        // tested an interruption.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void nothingReadableReachesTheDisk() {
        const QString path = newPath();
        auto db = makeDatabase(path, 300);
        // Journal: change every row, copy the journal while the transaction is open.
        QVERIFY(db->beginTransaction());
        // Touching every row makes SQLite save the old content of all the table's pages, marker
        // names included, in the journal.
        QVERIFY(db->execute(QStringLiteral("UPDATE entries SET name = 'changed'")));
        // Read before the rollback, which removes the journal.
        const QByteArray journal = readAll(path + QStringLiteral("-journal"));
        QVERIFY(db->rollbackTransaction());
        db->reallyCloseDatabase();

        verifyNoPlaintext(readAll(path), "database file");
        verifyNoPlaintext(journal, "journal");
        // 300 bodies of 40 bytes make 12,000, so the journal held row pages and not merely its
        // header.
        QVERIFY(journal.size() > 300 * 40);

        // A manager made from the path alone opens it with the file's own settings.
        SealbaseManager fresh(path);
        // Before the open the manager still has its own default, while the file was made with
        // 1000. That the open succeeds shows that the count is taken from the file.
        QCOMPARE(fresh.kdfIterations(), SealbaseManager::DefaultKdfIterations);
        QVERIFY(fresh.openKeyloftDatabaseWithPassword(Password));
        QCOMPARE(count(fresh), 300);
        QCOMPARE(fresh.scalar(QStringLiteral("SELECT name FROM entries WHERE id = 1")).toString(),
                 QString::fromLatin1(Marker) + QStringLiteral("0"));
    }

    void newFilesUseTheDefaultIterations() {
        const QString path = newPath();
        SealbaseManager db(path);
        // No iteration count is set here on purpose, so what the header holds afterwards is the
        // default as written.
        QVERIFY(db.createKeyloftDatabaseWithPassword(Password));
        SealbaseFileHeader header;
        // An Error counts as true when it holds an error, so the negation means that the load
        // succeeded.
        QVERIFY(!SealbaseFileHeader::load(path, &header));
        QCOMPARE(header.iterations(), 256000);
    }

    void fileCutShortAfterItsHeaderStillOpens() {
        // A creation interrupted after the header was written leaves a usable, empty database.
        const QString path = newPath();
        const SealbaseFileHeader header = newHeader();
        QVERIFY(
            !SealbaseFiles::createFile(path, header.serialize(header.deriveKey(SecureBytes::fromString(Password)))));
        // Holds a header sealed for the password but not one page behind it.
        SealbaseManager db(path);
        QVERIFY(db.openKeyloftDatabaseWithPassword(Password));
        QVERIFY(db.execute(QStringLiteral("CREATE TABLE t (v); INSERT INTO t VALUES (1);")));
        // Reopening makes the value come from the file rather than from the connection's cache.
        QVERIFY(db.reopenDatabase());
        QCOMPARE(db.scalar(QStringLiteral("SELECT v FROM t")).toInt(), 1);
    }

    void wrongPasswordLeavesTheFileUntouched() {
        const QString path = newPath();
        makeDatabase(path, 10)->reallyCloseDatabase();
        const QByteArray before = hashOf(path);
        SealbaseManager db(path);
        Error e;
        QVERIFY(!db.openKeyloftDatabaseWithPassword(QStringLiteral("not the password"), &e));
        QCOMPARE(e.domain(), SealbaseErrorDomain);
        QCOMPARE(e.code(), int(SealbaseErrorWrongPassword));
        QVERIFY(!db.isOpen());
        QVERIFY(!db.checkPassword(QStringLiteral("not the password")));
        QVERIFY(db.checkPassword(Password));
        // Taken after the failed open and both password checks, so none of the three may write to
        // the file.
        QCOMPARE(hashOf(path), before);
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    }

    void flippedByteIsTampering_data() {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("inHeader");
        QTest::newRow("header magic") << qint64(3) << true;
        // Changing the iteration count alters the derived key, so this flip must stop the open
        // even though the password is right.
        QTest::newRow("header iterations") << qint64(29) << true;
        QTest::newRow("header salt") << qint64(110) << true;
        QTest::newRow("header key check") << qint64(140) << true;
        QTest::newRow("header unused") << qint64(3000) << true;
        QTest::newRow("page 1 schema header") << qint64(4096 + 20) << false;
        QTest::newRow("page 1 body") << qint64(4096 + 2000) << false;
        // Page 1 fills bytes 4096 to 8191: this row hits byte 8172 and the tag row the very last
        // one, 8191.
        QTest::newRow("page 1 nonce") << qint64(2 * 4096 - 20) << false;
        QTest::newRow("page 1 tag") << qint64(2 * 4096 - 1) << false;
        // For page 2 this is byte 9426. The case asks for at least eight blocks, a header and
        // seven pages, so none of these rows falls on the last page.
        for (int page = 2; page <= 6; ++page)
            QTest::addRow("page %d", page) << qint64(page * 4096 + 1234) << false;
        // Stands for the last byte of the file, whose size is not known when the rows are built.
        QTest::newRow("last page tag") << qint64(-1) << false;
    }

    void flippedByteIsTampering() {
        QFETCH(qint64, offset);
        QFETCH(bool, inHeader);
        const QString path = newPath();
        makeDatabase(path, 60, 300)->reallyCloseDatabase();
        QByteArray bytes = readAll(path);
        QVERIFY(bytes.size() >= 8 * 4096);
        const qint64 at = offset < 0 ? bytes.size() - 1 : offset;
        // Flipping one bit changes the byte whatever it was; writing a fixed value might not.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        writeAll(path, bytes);

        SealbaseManager db(path);
        Error e;
        // An open does not have to read the damaged page, so a flip in a page may show up only in
        // a later query. A flip in the header must stop the open itself.
        if (db.openKeyloftDatabaseWithPassword(Password, &e)) {
            QVERIFY(!inHeader);
            const SqlRows rows = db.rowsFor(QStringLiteral("SELECT * FROM entries"), {}, &e);
            QVERIFY2(rows.isEmpty(), "a tampered page yielded rows");
            // The SELECT may not have visited the damaged page; the integrity check walks the
            // whole database and has to run into it.
            if (!e)
                db.rowsFor(QStringLiteral("PRAGMA integrity_check"), {}, &e);
        }
        QVERIFY2(e.isError(), "the flipped byte went unnoticed");
        // Depending on the field, a damaged header may look like a foreign file, a wrong password
        // or tampering. A damaged page has just one permitted answer.
        if (inHeader)
            QVERIFY2(e.code() == SealbaseErrorNotADatabase || e.code() == SealbaseErrorWrongPassword ||
                         e.code() == SealbaseErrorTampered,
                     qPrintable(e.toString()));
        else
            QVERIFY2(e.code() == SealbaseErrorTampered, qPrintable(e.toString()));
    }

    void damagedOrForeignFilesAreClearErrors_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("code");
        QTest::newRow("empty") << "empty" << int(SealbaseErrorNotADatabase);
        // A positive number is how many bytes to keep, a negative one how many to drop from the
        // end.
        QTest::newRow("cut inside header") << "cut:100" << int(SealbaseErrorNotADatabase);
        QTest::newRow("cut inside a page") << "cut:-1000" << int(SealbaseErrorTampered);
        // Exactly three pages of 4096 bytes go, so each remaining page is whole and only the
        // missing ones can give the cut away.
        QTest::newRow("last pages cut off") << "cut:-12288" << int(SealbaseErrorTampered);
        // Differs from the interrupted creation that opens as an empty database: this header
        // belongs to a file that already held data, so the missing pages are damage.
        QTest::newRow("only the header left") << "cut:4096" << int(SealbaseErrorTampered);
        QTest::newRow("plain SQLite file") << "sqlite" << int(SealbaseErrorNotADatabase);
        QTest::newRow("random bytes") << "random" << int(SealbaseErrorNotADatabase);
        QTest::newRow("missing") << "missing" << int(SealbaseErrorIo);
    }

    void damagedOrForeignFilesAreClearErrors() {
        QFETCH(QString, damage);
        QFETCH(int, code);
        const QString path = newPath();
        makeDatabase(path, 100, 300)->reallyCloseDatabase();
        QByteArray bytes = readAll(path);
        if (damage == QLatin1String("empty")) {
            writeAll(path, {});
        } else if (damage.startsWith(QLatin1String("cut:"))) {
            const int n = damage.mid(4).toInt();
            // For cut:-1000 the length is the file size minus 1000.
            writeAll(path, bytes.left(n > 0 ? n : bytes.size() + n));
        } else if (damage == QLatin1String("sqlite")) {
            // The sealed file has to go first, or SQLite would open that one instead of creating a
            // plain database.
            QFile::remove(path);
            sqlite3* plain = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &plain), SQLITE_OK);
            sqlite3_exec(plain, "CREATE TABLE entries (name); INSERT INTO entries VALUES ('x');", nullptr, nullptr,
                         nullptr);
            sqlite3_close(plain);
        } else if (damage == QLatin1String("random")) {
            QByteArray noise(5 * 4096, '\0');
            // Looks like noise but follows from the index alone, so each run tests the same bytes.
            // Five blocks keep the size plausible for a sealed file.
            for (int i = 0; i < noise.size(); ++i)
                noise[i] = static_cast<char>((i * 7919) ^ (i >> 3));
            writeAll(path, noise);
        } else {
            QFile::remove(path);
        }
        SealbaseManager db(path);
        Error e;
        // Some damage stops the open and some shows only once pages are read; either way the error
        // ends up in the same variable.
        if (db.openKeyloftDatabaseWithPassword(Password, &e))
            db.rowsFor(QStringLiteral("SELECT * FROM entries"), {}, &e);
        QVERIFY(e.isError());
        QCOMPARE(e.domain(), SealbaseErrorDomain);
        QVERIFY(!e.localizedDescription().isEmpty());
        QCOMPARE(e.code(), code);
    }

    void killedTransactionLeavesThePreviousState() {
        const QString path = newPath();
        makeDatabase(path, 100)->reallyCloseDatabase();
        // By "ready" the child has inserted 3001 rows with 1000-byte bodies through an 8-page
        // cache, so changed pages have already reached the file without a commit.
        killChildAt(SealbaseTestChild::LongTransaction, path, "ready");
        const QString journal = path + QStringLiteral("-journal");
        // Without a journal to play back, the checks below would pass without any recovery having
        // happened.
        QVERIFY2(QFile::exists(journal), "the child left no hot journal");
        verifyNoPlaintext(readAll(journal), "hot journal");

        SealbaseManager db(path);
        QVERIFY(db.openKeyloftDatabaseWithPassword(Password));
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        // The 100 committed rows and none of the child's.
        QCOMPARE(count(db), 100);
        // Playing the journal back also removes it, so the next open does not repeat the recovery.
        QVERIFY(!QFile::exists(journal));
    }

    void killedTransactionOverFreePagesLeavesThePreviousState() {
        // Free pages SQLite reuses are written without being journaled.
        const QString path = newPath();
        {
            // The scope ends this connection before the child starts to write.
            auto db = makeDatabase(path, 600, 1000);
            QVERIFY(db->execute(QStringLiteral("DELETE FROM entries WHERE id > 40")));
            // The deleted rows leave their pages on SQLite's free list; the child's inserts need
            // such pages for this case to mean anything.
            QVERIFY(db->scalar(QStringLiteral("PRAGMA freelist_count")).toInt() > 50);
        }
        killChildAt(SealbaseTestChild::LongTransaction, path, "ready");
        // This second file stands for the reuse of free pages, whose old content the ordinary
        // journal lacks. If it is absent, the situation under test did not arise.
        QVERIFY2(QFile::exists(path + QStringLiteral("-journal-pages")), "no free page was reused");
        SealbaseManager db(path);
        Error e;
        QVERIFY2(db.openKeyloftDatabaseWithPassword(Password, &e), qPrintable(e.toString()));
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        QCOMPARE(count(db), 40);
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
        // Both files have to go once the recovery is done.
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal-pages")));
    }

    // Journals that must never be played back: the open fails as tampering and the
    // database file stays as it was.
    void foreignJournalIsRefused_data() {
        QTest::addColumn<QString>("journal");
        QTest::newRow("header only, no pages") << "header";
        QTest::newRow("page numbers swapped") << "swap-numbers";
        QTest::newRow("last record cut off") << "cut";
        QTest::newRow("record count lowered") << "fewer";
        QTest::newRow("an old journal after a later commit") << "replayed";
        QTest::newRow("the journal of another file") << "other-file";
    }

    void foreignJournalIsRefused() {
        QFETCH(QString, journal);
        const QString path = newPath();
        const QString journalPath = path + QStringLiteral("-journal");
        makeDatabase(path, 100)->reallyCloseDatabase();
        QByteArray forged;
        if (journal == QLatin1String("header")) {
            // SQLite's header: magic, 0 records, checksum seed, original size 0 pages, sector
            // and page size.
            forged = QByteArray(512, '\0');
            const unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
            forged.replace(0, 8, QByteArray(reinterpret_cast<const char*>(magic), 8));
            // The zeros left at offsets 8 to 19 are the record count, the seed and the original
            // size. A playback that believed them would cut the database down to 0 pages.
            putBe32(forged, 20, 512);
            putBe32(forged, 24, 4096);
        } else if (journal == QLatin1String("replayed")) {
            killChildAt(SealbaseTestChild::LongTransaction, path, "ready");
            forged = readAll(journalPath);
            // This open plays the genuine journal back and removes it; the insert then moves the
            // database on by a commit, which makes the saved copy outdated.
            SealbaseManager db(path);
            QVERIFY(db.openKeyloftDatabaseWithPassword(Password)); // plays it back
            QVERIFY(db.execute(QStringLiteral("INSERT INTO entries (name) VALUES ('later')")));
            db.reallyCloseDatabase();
        } else if (journal == QLatin1String("other-file")) {
            // Built the same way and with the same password, so its journal has the same form and
            // differs only in the file it belongs to.
            const QString other = newPath();
            makeDatabase(other, 100)->reallyCloseDatabase();
            killChildAt(SealbaseTestChild::LongTransaction, other, "ready");
            forged = readAll(other + QStringLiteral("-journal"));
        } else {
            killChildAt(SealbaseTestChild::LongTransaction, path, "ready");
            forged = readAll(journalPath);
            // SQLite keeps the number of records at offset 8 of the journal's header.
            const quint32 records = be32(forged, 8);
            QVERIFY2(records >= 2, "the hot journal holds fewer than two records");
            // The header fills one 512-byte sector. A record is a 4-byte page number, the page and
            // a 4-byte checksum, 4104 bytes in all, so the second one starts at 4616.
            constexpr qsizetype First = 512, Record = 4 + 4096 + 4;
            if (journal == QLatin1String("swap-numbers")) {
                // Only the two page numbers trade places: the contents stay intact but would be
                // restored over each other's page.
                const quint32 a = be32(forged, First), b = be32(forged, First + Record);
                putBe32(forged, First, b);
                putBe32(forged, First + Record, a);
            } else if (journal == QLatin1String("cut")) {
                // Keeps all records but the last whole and 100 bytes of that one; with two records
                // the journal ends at 512 + 4104 + 100 = 4716.
                forged.truncate(First + Record * (records - 1) + 100);
            } else {
                // The last record is still there but no longer counted. A playback going by the
                // count would leave one page unrestored without noticing.
                putBe32(forged, 8, records - 1);
            }
        }
        QVERIFY(!forged.isEmpty());
        writeAll(journalPath, forged);
        // Taken after the journal is in place and before the open, so the comparison below covers
        // just the refusal.
        const QByteArray before = readAll(path);

        SealbaseManager db(path);
        Error e;
        QVERIFY(!db.openKeyloftDatabaseWithPassword(Password, &e));
        QCOMPARE(e.code(), int(SealbaseErrorTampered));
        QCOMPARE(readAll(path), before);
        // A refused journal is kept: removing it would make the next open take the database as it
        // stands.
        QVERIFY(QFile::exists(journalPath));
    }

    void twoConnectionsSeeEachOthersCommits() {
        const QString path = newPath();
        auto first = makeDatabase(path, 20, 500);
        SealbaseManager second(path);
        QVERIFY(second.openKeyloftDatabaseWithPassword(Password));
        QCOMPARE(count(second), 20);
        for (int round = 0; round < 3; ++round) {
            QVERIFY(first->execute(QStringLiteral("INSERT INTO entries (name, body) VALUES ('a', ?)"),
                                   {QByteArray(3000, 'a')}));
            Error e;
            // Each round adds a row through both connections: the second sees 21, 23 and 25, the
            // first 22, 24 and 26. A connection that kept using its cached pages would fall
            // behind.
            QCOMPARE(second.scalar(QStringLiteral("SELECT count(*) FROM entries"), {}, &e).toInt(), 21 + 2 * round);
            QVERIFY2(!e, qPrintable(e.toString()));
            QVERIFY(second.execute(QStringLiteral("INSERT INTO entries (name) VALUES ('b')")));
            QCOMPARE(count(*first), 22 + 2 * round);
        }
        QCOMPARE(integrity(*first), QStringLiteral("ok"));
    }

    void journalOfTheLastCommitIsNotPlayedBack() {
        // A crash between the commit and the journal's deletion leaves this journal; putting
        // it back by hand is the same: the commit stays.
        const QString path = newPath();
        auto db = makeDatabase(path, 300, 1000);
        QVERIFY(db->execute(QStringLiteral("PRAGMA cache_size = 8"))); // pages reach the file early
        QVERIFY(db->beginTransaction());
        QVERIFY(db->execute(QStringLiteral("UPDATE entries SET body = ?"), {QByteArray(1000, 'n')}));
        // Copied in the middle of the transaction, when it holds the state from before the UPDATE.
        const QByteArray journal = readAll(path + QStringLiteral("-journal"));
        // Still the same transaction, and it leaves 10 rows, so the row count below tells the
        // committed state from the earlier one.
        QVERIFY(db->execute(QStringLiteral("DELETE FROM entries WHERE id > 10")));
        QVERIFY(db->commitTransaction());
        db->reallyCloseDatabase();
        // SQLite fills in the journal's header late; until then the journal starts with a zero
        // byte and would be ignored, and the case would prove nothing.
        QVERIFY2(!journal.isEmpty() && journal.at(0) != 0, "the journal was not yet live");
        writeAll(path + QStringLiteral("-journal"), journal);
        QVERIFY(db->openKeyloftDatabaseWithPassword(Password));
        // 300 would mean that the journal had undone a finished commit.
        QCOMPARE(count(*db), 10);
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    }

    // Pages of another moment of the same file are tampering, even though each is authentic.
    void olderPagesAreTampering_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("a changed page") << "page";
        QTest::newRow("page 1") << "page1";
        QTest::newRow("the header") << "header";
        QTest::newRow("pages swapped") << "swap";
    }

    void olderPagesAreTampering() {
        QFETCH(QString, what);
        const QString path = newPath();
        auto db = makeDatabase(path, 200, 100);
        // This way of closing keeps the password in memory, so the database can be opened again
        // below without passing it.
        db->closeDatabase();
        // The earlier moment of the file, read while no connection has it open.
        const QByteArray old = readAll(path);
        QVERIFY(db->openDatabaseWithCachedPassword());
        // The new name is shorter than the old one of 25 characters, so the row still fits in its
        // page and the file keeps its size, as checked below. Pages can then be exchanged one for
        // one.
        QVERIFY(db->execute(QStringLiteral("UPDATE entries SET name = 'new password' WHERE id = 150")));
        db->reallyCloseDatabase();
        QByteArray now = readAll(path);
        QCOMPARE(now.size(), old.size());
        int changed = 0;
        // Finds the first page after page 1 that the update rewrote. The division also counts the
        // header block, so the largest n is the last page.
        for (int n = 2; n < now.size() / 4096 && !changed; ++n)
            if (pageOf(now, n) != pageOf(old, n))
                changed = n;
        QVERIFY(changed > 0);
        if (what == QLatin1String("page"))
            putPage(now, changed, pageOf(old, changed));
        else if (what == QLatin1String("page1"))
            putPage(now, 1, pageOf(old, 1));
        else if (what == QLatin1String("header"))
            putPage(now, 0, pageOf(old, 0));
        else {
            const QByteArray a = pageOf(now, 2), b = pageOf(now, 3);
            // Both pages are current and unaltered; only their places are wrong.
            putPage(now, 2, b);
            putPage(now, 3, a);
        }
        writeAll(path, now);

        SealbaseManager reader(path);
        Error e;
        if (reader.openKeyloftDatabaseWithPassword(Password, &e)) {
            // Asks for the very row that was updated, so that the replaced page has to be read if
            // the open did not notice it.
            const SqlRows rows = reader.rowsFor(QStringLiteral("SELECT name FROM entries WHERE id = 150"), {}, &e);
            QVERIFY2(rows.isEmpty(), "an old page was read");
        }
        QCOMPARE(e.code(), int(SealbaseErrorTampered));
    }

    void damagedHeaderFieldsAreNotAWrongPassword_data() {
        QTest::addColumn<int>("offset");
        QTest::newRow("salt") << 110;
        // A different salt or iteration count gives a different key, which by itself would look
        // just like a wrong password.
        QTest::newRow("iterations") << 29;
        QTest::newRow("file identity") << 200;
        QTest::newRow("commit counter") << 212;
    }

    void damagedHeaderFieldsAreNotAWrongPassword() {
        QFETCH(int, offset);
        const QString path = newPath();
        makeDatabase(path, 5)->reallyCloseDatabase();
        QByteArray bytes = readAll(path);
        bytes[offset] = static_cast<char>(bytes[offset] ^ 0x04);
        writeAll(path, bytes);
        SealbaseManager db(path);
        Error e;
        QVERIFY(!db.openKeyloftDatabaseWithPassword(Password, &e));
        // The password is right here, so blaming it would mislead the user. The damage has to be
        // told apart from a wrong key, in checkPassword() as well.
        QCOMPARE(e.code(), int(SealbaseErrorTampered));
        QVERIFY(!db.checkPassword(Password, &e));
        QCOMPARE(e.code(), int(SealbaseErrorTampered));
    }

    void olderDatabaseIsReported() {
        // Declared before the database, which gets a pointer to these settings, so it is destroyed
        // after it.
        PrivateDefaults config;
        const QString path = newPath();
        auto db = makeDatabase(path, 5);
        db->setVersionRecord(&config.defaults);
        // The open under the new record notes the version seen; there is nothing older to compare
        // it with, so no warning is due.
        QVERIFY(db->reopenDatabase());
        QVERIFY(!db->isOlderThanLastOpened());
        db->closeDatabase();
        const QString copy = newPath();
        // Copied while closed: a complete and valid database of this moment.
        QVERIFY(QFile::copy(path, copy));
        QVERIFY(db->openDatabaseWithCachedPassword());
        const quint64 before = db->commitCounter();
        QVERIFY(db->execute(QStringLiteral("INSERT INTO entries (name) VALUES ('newer')")));
        // The counter has to rise with a commit, as it is what sets the two copies apart.
        QVERIFY(db->commitCounter() > before);
        db->closeDatabase();

        // A whole older copy put in its place.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(copy, path));
        QVERIFY(db->openDatabaseWithCachedPassword());
        // Nothing inside the old copy is wrong, so only the record kept outside the file can
        // reveal it. The database still opens; the age is reported, not refused.
        QVERIFY(db->isOlderThanLastOpened());
        QCOMPARE(count(*db), 5);
        QVERIFY(db->reopenDatabase()); // told once; this version is now the one seen here
        QVERIFY(!db->isOlderThanLastOpened());
        QVERIFY(db->execute(QStringLiteral("INSERT INTO entries (name) VALUES ('again')")));

        // An explicit revert to a backup is no surprise.
        QVERIFY(db->restoreDatabaseFromFileAtPath(copy));
        QVERIFY(db->openDatabaseWithCachedPassword());
        QVERIFY(!db->isOlderThanLastOpened());
        QCOMPARE(count(*db), 5);
    }

    void leftoversOfKilledCopiesAreRemovedAtOpen() {
        QTemporaryDir folder;
        QTemporaryDir backups;
        const QString path = folder.filePath(QStringLiteral("orlith.db"));
        makeDatabase(path, 3)->reallyCloseDatabase();
        const QString partial = backups.filePath(QStringLiteral("2026-01-01.db.partial"));
        // The leftovers start as copies of a real sealed file, under the names a killed rekey,
        // upgrade or backup leaves behind.
        const QStringList sealed = {path + QStringLiteral(".rekey"), path + QStringLiteral(".upgrade"), partial};
        for (const QString& file : sealed)
            QVERIFY(QFile::copy(path, file));
        const QStringList journals = {path + QStringLiteral(".rekey-journal"), partial + QStringLiteral("-journal")};
        for (const QString& file : journals)
            writeAll(file, QByteArray(600, 'j'));
        // Has the suffix of an unfinished backup but not the content of a database, so the name
        // alone must not be enough to delete it.
        const QString unrelated = backups.filePath(QStringLiteral("notes.partial"));
        writeAll(unrelated, "not a database");

        SealbaseManager db(path);
        // Set before the open, because the leftovers are removed during it, in this folder too.
        db.setBackupFolder(backups.path());
        QVERIFY(db.openKeyloftDatabaseWithPassword(Password));
        for (const QString& file : sealed + journals)
            QVERIFY2(!QFile::exists(file), qPrintable(file));
        QVERIFY(QFile::exists(unrelated));
        QCOMPARE(count(db), 3);
    }

    void copyInProgressIsNotALeftover() {
        const QString path = newPath();
        auto db = makeDatabase(path, 1500, 1000);
        bool sawCopy = false;
        bool copyKept = false;
        db->setRekeyProgressHandler([&](int copied, int total) {
            // Looks once, at the first progress report before the end; the flag keeps later
            // reports from opening the database again.
            if (sawCopy || copied >= total)
                return;
            sawCopy = QFile::exists(path + QStringLiteral(".rekey"));
            SealbaseManager other(path); // another open meanwhile sweeps the folder
            other.openKeyloftDatabaseWithPassword(Password);
            copyKept = QFile::exists(path + QStringLiteral(".rekey"));
        });
        QVERIFY(db->rekeyDatabaseWithPassword(QStringLiteral("next password")));
        // Shows that the handler really met a copy in progress; otherwise the next check would say
        // nothing.
        QVERIFY(sawCopy);
        QVERIFY(copyKept);
        QCOMPARE(count(*db), 1500);
    }

    void randomFailureIsAnError() {
        struct Restore {
            // Failing random numbers are a process-wide switch. The destructor turns it off even
            // when a QVERIFY returns early, so later cases are not affected.
            ~Restore() { SealbaseRandom::setFailingForTesting(false); }
        } restore;
        // Made while random numbers still work, since a creation needs them as well.
        auto db = makeDatabase(newPath(), 3);
        SealbaseRandom::setFailingForTesting(true);
        Error e;
        // A write has to fail here rather than seal a page without fresh random bytes.
        QVERIFY(!db->execute(QStringLiteral("INSERT INTO entries (name) VALUES ('x')"), &e));
        QVERIFY(e.isError());
        SealbaseManager fresh(newPath());
        fresh.setKdfIterations(TestIterations);
        QVERIFY(!fresh.createKeyloftDatabaseWithPassword(Password, &e));
        QCOMPARE(e.code(), int(SealbaseErrorIo));
        // The failed creation must not leave a file behind that would block the next attempt.
        QVERIFY(!fresh.databaseExists());
        SealbaseFileHeader header;
        QVERIFY(SealbaseFileHeader::createNew(TestIterations, &header).isError());
        SealbaseRandom::setFailingForTesting(false);
        QCOMPARE(count(*db), 3);
        // The same connection has to work again once random numbers are back, without being
        // reopened.
        QVERIFY(db->execute(QStringLiteral("INSERT INTO entries (name) VALUES ('x')")));
        QCOMPARE(count(*db), 4);
    }

    void formatOneDatabaseOpensAndIsUpgraded() {
        // Made by the first format (pages bound to their number only, journal records to
        // their offset): 30 entries and one note.
        const QString path = newPath();
        QVERIFY(QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/format1.db"), path));
        // A copy takes over the permissions of its source, which may be read-only, and the upgrade
        // has to write to it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        SealbaseFileHeader header;
        QVERIFY(!SealbaseFileHeader::load(path, &header));
        QCOMPARE(header.version(), 1);

        SealbaseManager db(path);
        Error e;
        QVERIFY2(db.openKeyloftDatabaseWithPassword(Password, &e), qPrintable(e.toString()));
        QCOMPARE(count(db), 30);
        QCOMPARE(db.scalar(QStringLiteral("SELECT v FROM notes")).toString(), QStringLiteral("made by format 1"));
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        // Loads the header again from the same path: the open alone has brought the file to the
        // current format.
        QVERIFY(!SealbaseFileHeader::load(path, &header));
        QCOMPARE(header.version(), SealbaseFileHeader::FormatVersion);
        QCOMPARE(header.iterations(), TestIterations); // its own settings kept
        QVERIFY(!QFile::exists(path + QStringLiteral(".upgrade")));
        QVERIFY(db.execute(QStringLiteral("INSERT INTO entries (name) VALUES ('after')")));
        db.reallyCloseDatabase();
        // Opens the upgraded file from scratch; 31 is the 30 old entries plus the one written
        // after the upgrade.
        QVERIFY(db.openKeyloftDatabaseWithPassword(Password));
        QCOMPARE(count(db), 31);
        verifyNoPlaintext(readAll(path), "upgraded file");

        // Of a format 1 file, only its header left: damaged, not a new database.
        const QString cut = newPath();
        // Keeps just the 4096 bytes of the header.
        writeAll(cut, readAll(QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/format1.db")).left(4096));
        SealbaseManager empty(cut);
        QVERIFY(!empty.openKeyloftDatabaseWithPassword(Password, &e));
        QCOMPARE(e.code(), int(SealbaseErrorTampered));
    }

    void rekeyReplacesThePassword() {
        const QString path = newPath();
        auto db = makeDatabase(path, 50);
        Recorder recorder;
        db->setDelegate(&recorder);
        const QString next = QStringLiteral("a new password");
        QVERIFY(db->rekeyDatabaseWithPassword(next));
        QCOMPARE(recorder.rekeyErrors, 0);
        QVERIFY(db->isOpen());
        // The remembered password has to change along with the key, or the next open with it would
        // fail.
        QCOMPARE(db->cachedPassword().toString(), next);
        QCOMPARE(count(*db), 50); // still usable under the new key
        QVERIFY(db->execute(QStringLiteral("INSERT INTO entries (name) VALUES ('after')")));
        db->reallyCloseDatabase();
        QVERIFY(!QFile::exists(path + QStringLiteral(".rekey")));

        // A second manager without a remembered password shows which of the two the file itself
        // accepts.
        SealbaseManager other(path);
        Error e;
        QVERIFY(!other.openKeyloftDatabaseWithPassword(Password, &e));
        QCOMPARE(e.code(), int(SealbaseErrorWrongPassword));
        QVERIFY(other.openKeyloftDatabaseWithPassword(next));
        QCOMPARE(count(other), 51);
        QCOMPARE(integrity(other), QStringLiteral("ok"));
    }

    void backupIsAConsistentSealedCopy() {
        const QString path = newPath();
        auto db = makeDatabase(path, 40);
        const QString copy = newPath();
        QVERIFY(db->beginTransaction());
        QVERIFY(db->execute(QStringLiteral("INSERT INTO entries (name) VALUES ('uncommitted')")));
        Error e;
        QVERIFY(!db->backupDatabaseToPath(copy, &e)); // never a copy of a write in progress
        // A refused backup must not occupy the name, which the next attempt needs.
        QVERIFY(!QFile::exists(copy));
        QVERIFY(db->rollbackTransaction());
        QVERIFY(db->backupDatabaseToPath(copy, &e));
        QVERIFY(!db->backupDatabaseToPath(copy, &e)); // an existing file is never replaced
        QVERIFY(!QFile::exists(copy + QStringLiteral(".partial")));
        QVERIFY(QFileInfo(copy).permissions() & QFileDevice::ReadOwner);
        // The copy is sealed, but other users should not be able to read it all the same.
        QVERIFY(!(QFileInfo(copy).permissions() & QFileDevice::ReadOther));

        SealbaseManager other(copy);
        QVERIFY(other.openKeyloftDatabaseWithPassword(Password));
        // The 40 committed rows, without the one that was rolled back.
        QCOMPARE(count(other), 40);
        QCOMPARE(integrity(other), QStringLiteral("ok"));
        QVERIFY(!QFile(copy).readAll().contains("SQLite format 3"));
    }

    void rekeyFailuresReachTheDelegate() {
        SealbaseManager db(newPath());
        Recorder recorder;
        db.setDelegate(&recorder);
        Error e;
        QVERIFY(!db.rekeyDatabaseWithPassword(QStringLiteral("new"), &e)); // not open
        QCOMPARE(e.code(), int(SealbaseErrorNotOpen));
        QCOMPARE(recorder.rekeyErrors, 1);
        auto open = makeDatabase(newPath(), 1);
        open->setDelegate(&recorder);
        // Blank passwords are refused before anything changes, so the old one stays remembered, as
        // checked below.
        QVERIFY(!open->rekeyDatabaseWithPassword(QStringLiteral("   "), &e));
        QCOMPARE(e.code(), int(SealbaseErrorInvalidPassword));
        QCOMPARE(recorder.rekeyErrors, 2);
        QCOMPARE(open->cachedPassword().toString(), Password);
    }

    void killedRekeyLeavesTheOldDatabase() {
        const QString path = newPath();
        makeDatabase(path, 1500, 1000)->reallyCloseDatabase();
        // The file at rest, before the child opens it.
        const QByteArray before = hashOf(path);
        killChildAt(SealbaseTestChild::HalfRekey, path, "half");
        QVERIFY2(QFile::exists(path + QStringLiteral(".rekey")), "the rekey had not started its copy");
        // The new database grows in a separate file beside the old one, so half way through the
        // old one is still byte for byte the same.
        QCOMPARE(hashOf(path), before);

        SealbaseManager db(path);
        db.setKdfIterations(TestIterations);
        // Asked before the open, which removes the unfinished copy.
        QVERIFY(!db.checkPassword(QString::fromLatin1(SealbaseTestChild::NewPassword)));
        QVERIFY(db.openKeyloftDatabaseWithPassword(Password));
        QVERIFY(!QFile::exists(path + QStringLiteral(".rekey"))); // the killed copy is gone
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        QCOMPARE(count(db), 1500);
        QVERIFY(db.rekeyDatabaseWithPassword(QStringLiteral("second try"))); // the leftover does not block it
        QCOMPARE(count(db), 1500);
    }

    void attachWithKeyReadsAnotherSealedFile() {
        const QString mainPath = newPath();
        const QString otherPath = newPath();
        auto main = makeDatabase(mainPath, 3);
        SealbaseManager other(otherPath);
        // 2000 here against 1000 in the main database.
        other.setKdfIterations(TestIterations * 2); // the attach follows the file's own settings
        QVERIFY(other.createKeyloftDatabaseWithPassword(QStringLiteral("other password")));
        QVERIFY(other.execute(QStringLiteral("CREATE TABLE staged_fields (entry_id, value)")));
        QVERIFY(other.execute(QStringLiteral("INSERT INTO staged_fields VALUES (?, ?), (?, ?)"),
                              {1, QStringLiteral("one"), 2, QStringLiteral("two")}));

        Error e;
        QVERIFY(!main->execute(QStringLiteral("ATTACH DATABASE ? AS ? KEY ?"),
                               {otherPath, QStringLiteral("staged"), QStringLiteral("wrong")}, &e));
        QCOMPARE(e.code(), int(SealbaseErrorWrongPassword));
        // The failed ATTACH must not leave its schema name behind, so this query finds no table
        // and gives no rows.
        QVERIFY(main->rowsFor(QStringLiteral("SELECT * FROM staged.staged_fields")).isEmpty());

        QVERIFY2(main->execute(QStringLiteral("ATTACH DATABASE ? AS ? KEY ?"),
                               {otherPath, QStringLiteral("staged"), QStringLiteral("other password")}, &e),
                 qPrintable(e.toString()));
        const SqlRows rows = main->rowsFor(QStringLiteral("SELECT value FROM staged.staged_fields ORDER BY entry_id"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).value(QStringLiteral("value")).toString(), QStringLiteral("two"));
        // Frees the file for the second form below, which writes the schema name into the SQL
        // instead of binding it.
        QVERIFY(main->execute(QStringLiteral("DETACH DATABASE ?"), {QStringLiteral("staged")}));

        // The recovery's form: copy tables out of the attached file, then detach it.
        QVERIFY(main->execute(QStringLiteral("ATTACH DATABASE ? AS corrupt KEY ?;"),
                              {otherPath, QStringLiteral("other password")}));
        QVERIFY(main->execute(QStringLiteral("CREATE TABLE copied (entry_id, value)")));
        QVERIFY(main->execute(QStringLiteral("INSERT INTO copied SELECT * FROM corrupt.staged_fields;")));
        QVERIFY(main->execute(QStringLiteral("DETACH DATABASE corrupt;")));
        QCOMPARE(main->scalar(QStringLiteral("SELECT count(*) FROM copied")).toInt(), 2);

        // Nothing unsealed can be attached around the keyed form.
        const QString plain = m_dir.filePath(QStringLiteral("plain.db"));
        // The URI names SQLite's ordinary file layer explicitly, a second way to ask for an
        // unsealed file besides the bare path.
        for (const QString& target : {plain, QStringLiteral("file:%1?vfs=unix").arg(plain)}) {
            QVERIFY(!main->execute(QStringLiteral("ATTACH DATABASE ? AS loose"), {target}, &e));
            // Shows that the refused ATTACH did not leave a usable schema either.
            QVERIFY(!main->execute(QStringLiteral("CREATE TABLE loose.t (v)")));
        }
        // Not even an empty file may appear, although SQLite normally creates a missing one.
        QVERIFY(!QFile::exists(plain));
    }

    void attachWithKeyCreatesAMissingFileSealed() {
        auto main = makeDatabase(newPath(), 1);
        const QString extra = newPath();
        QVERIFY(main->execute(QStringLiteral("ATTACH DATABASE ? AS extra KEY ?"), {extra, QStringLiteral("k e y")}));
        QVERIFY(main->execute(QStringLiteral("CREATE TABLE extra.t (v); INSERT INTO extra.t VALUES (?);"),
                              {QString::fromLatin1(Marker)}));
        QVERIFY(main->execute(QStringLiteral("DETACH DATABASE extra")));
        // Read after the DETACH, when the file is closed; the marker row is in it, but sealed.
        verifyNoPlaintext(readAll(extra), "attached file");
        // The attached file is a full database of its own that opens with the key given in the
        // ATTACH.
        SealbaseManager reader(extra);
        QVERIFY(reader.openKeyloftDatabaseWithPassword(QStringLiteral("k e y")));
        QCOMPARE(reader.scalar(QStringLiteral("SELECT v FROM t")).toString(), QString::fromLatin1(Marker));
    }

    void valuesAreBoundLiterally() {
        auto db = makeDatabase(newPath(), 0);
        // The last column has no declared type, so SQLite does not convert what is stored there.
        QVERIFY(db->execute(QStringLiteral("CREATE TABLE kinds (t TEXT, i INTEGER, r REAL, b BLOB, n)")));
        // Pasted into the statement, this would end the string and drop the table; bound as a
        // parameter it is plain text.
        const QString hostile = QStringLiteral("x'); DROP TABLE entries; --");
        const QByteArray blob("\x00\x01\xff", 3);
        // 2 to the power of 40 does not fit in 32 bits, so a value bound or read as an int would
        // come back wrong.
        QVERIFY(db->execute(QStringLiteral("INSERT INTO kinds VALUES (?, ?, ?, ?, ?)"),
                            {hostile, qlonglong(1) << 40, 2.5, blob, QVariant()}));
        const SqlRows rows = db->rowsFor(QStringLiteral("SELECT * FROM kinds WHERE t = ?"), {hostile});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("t")).toString(), hostile);
        QCOMPARE(rows[0].value(QStringLiteral("i")).toLongLong(), qlonglong(1) << 40);
        QCOMPARE(rows[0].value(QStringLiteral("r")).toDouble(), 2.5);
        QCOMPARE(rows[0].value(QStringLiteral("b")).toByteArray(), blob);
        QVERIFY(rows[0].value(QStringLiteral("n")).isNull());
        QCOMPARE(count(*db), 0); // the table is still there

        Error e;
        // Too few values and too many are both refused; left alone, SQLite would take a missing
        // one as NULL.
        QVERIFY(!db->execute(QStringLiteral("INSERT INTO kinds (t) VALUES (?)"), {}, &e));
        QCOMPARE(e.code(), int(SealbaseErrorSql));
        QVERIFY(!db->execute(QStringLiteral("INSERT INTO kinds (t) VALUES (?)"), {1, 2}, &e));
        QCOMPARE(e.code(), int(SealbaseErrorSql));
        QVERIFY(!db->execute(QStringLiteral("INSERT INTO nowhere VALUES (1)"), &e));
        QVERIFY(e.failureReason().contains(QLatin1String("nowhere")));
    }

    void rowHandlerSeesTheRowsOfRowsFor() {
        auto db = makeDatabase(newPath(), 0);
        QVERIFY(db->execute(QStringLiteral("CREATE TABLE kinds (t TEXT, i INTEGER, r REAL, b BLOB, n)")));
        // Chosen for the differences a cursor can blur: NULL against empty text, a large integer,
        // and the same text in rows that follow each other once sorted.
        const QList<QVariantList> values = {
            {QStringLiteral("same"), 1, 0.5, QByteArray("\x00\x01", 2), QVariant()},
            {QStringLiteral("same"), qlonglong(1) << 40, -2.0, QByteArray(), 7},
            {QVariant(), 3, 1.0, QByteArray("b"), QStringLiteral("text")},
            {QStringLiteral(""), 4, 2.0, QVariant(), QVariant()},
            {QStringLiteral("other \u00e9"), 5, 3.0, QByteArray(), QVariant()},
            {QStringLiteral("same"), 6, 4.0, QByteArray(), QVariant()},
        };
        for (const QVariantList& row : values)
            QVERIFY(db->execute(QStringLiteral("INSERT INTO kinds VALUES (?, ?, ?, ?, ?)"), row));
        // Two statements, the parameters taken in order across them, rows of both.
        const QString sql = QStringLiteral("SELECT rowid AS id, * FROM kinds WHERE i >= ? ORDER BY i; "
                                           "SELECT t AS only FROM kinds WHERE i = ?;");
        // The first statement takes 2 and the second 5. The first gives the rows with i = 3, 4, 5,
        // 6 and 2^40, the second repeats the one with 5, so six in all.
        const QVariantList params = {2, 5};
        const SqlRows expected = db->rowsFor(sql, params);
        QCOMPARE(expected.size(), 6);

        SqlRows seen;
        QStringList texts, shared;
        Error e;
        QVERIFY(db->forEachRow(
            sql, params,
            [&](const SqlCursor& row) {
                // Rebuilds each row from the cursor, so the whole result can be compared with that
                // of rowsFor().
                SqlRow map;
                for (int i = 0; i < row.columnCount(); ++i)
                    map.insert(row.columnNames().at(i), row.value(i));
                seen << map;
                const int t = row.columnIndex(u"t");
                // The second statement names its column "only", so t is missing there and its row
                // stops here. That is why five texts are collected from six rows.
                if (t < 0)
                    return;
                QCOMPARE(row.columnIndex(u"id"), 0);
                // The columns are id, t, i, r, b and n, which puts i at index 2.
                QCOMPARE(row.integer(row.columnIndex(u"i")), row.value(2).toLongLong());
                QCOMPARE(row.isNull(t), row.value(t).isNull());
                texts << row.text(t);
                shared << row.sharedText(t);
            },
            &e));
        QVERIFY(!e);
        QCOMPARE(seen, expected);
        QCOMPARE(shared, texts);
        QCOMPARE(texts.size(), 5);
        QVERIFY(texts.at(0).isNull());
        QVERIFY(!texts.at(1).isNull() && texts.at(1).isEmpty());
        QCOMPARE(texts.at(4), QStringLiteral("same"));
        // Equal addresses, not just equal text: sharedText() has to hand out the same string again
        // instead of a new copy.
        QCOMPARE(shared.at(4).constData(), shared.at(3).constData()); // one string for the repeat

        QVERIFY(!db->forEachRow(
            QStringLiteral("SELECT * FROM nowhere"), {}, [](const SqlCursor&) {}, &e));
        QCOMPARE(e.code(), int(SealbaseErrorSql));
        db->closeDatabase();
        QVERIFY(!db->forEachRow(
            QStringLiteral("SELECT * FROM kinds"), {}, [](const SqlCursor&) {}, &e));
        QCOMPARE(e.code(), int(SealbaseErrorNotOpen));
    }

    void rowHandlerMayRunStatementsAndThrow() {
        auto db = makeDatabase(newPath(), 5);
        const QString all = QStringLiteral("SELECT id FROM entries ORDER BY id");
        QCOMPARE(db->rowsFor(all).size(), 5); // now cached
        // The same text again from inside, and enough other texts to overflow the cache.
        QList<qint64> outer;
        int inner = 0;
        QVERIFY(db->forEachRow(all, {}, [&](const SqlCursor& row) {
            outer << row.integer(0);
            // The same query runs while the outer one is half way. Reusing its cached statement
            // would reset the outer read, which the list of ids below would show.
            inner += int(db->rowsFor(all).size());
            // The numbers run from 100 to 179 in the first row up to 500 to 579 in the fifth: 400
            // different texts in all.
            for (int i = 0; i < 80; ++i)
                db->scalar(QStringLiteral("SELECT %1 + ?").arg(outer.size() * 100 + i), {i});
        }));
        QCOMPARE(outer, (QList<qint64>{1, 2, 3, 4, 5}));
        // Five inner rows for each of the five outer ones.
        QCOMPARE(inner, 25);

        bool threw = false;
        try {
            // The exception has to pass through forEachRow() to the caller, and the statement must
            // still be reset on the way.
            db->forEachRow(all, {}, [](const SqlCursor&) { throw std::runtime_error("stop"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        QVERIFY(threw);
        // Walks all statements of the connection. A busy one has been stepped but neither finished
        // nor reset, and would hold its read lock.
        for (sqlite3_stmt* st = sqlite3_next_stmt(db->handle(), nullptr); st; st = sqlite3_next_stmt(db->handle(), st))
            QVERIFY(!sqlite3_stmt_busy(st)); // no read left open
        QCOMPARE(db->rowsFor(all).size(), 5);
        QVERIFY(db->rekeyDatabaseWithPassword(QStringLiteral("another password")));
    }

    void transactions() {
        auto db = makeDatabase(newPath(), 5);
        QVERIFY(!db->inTransaction());
        QVERIFY(db->rollbackTransaction()); // harmless without a transaction
        QVERIFY(db->beginTransaction());
        QVERIFY(db->inTransaction());
        QVERIFY(db->execute(QStringLiteral("DELETE FROM entries")));
        QVERIFY(db->rollbackTransaction());
        QCOMPARE(count(*db), 5);
        QVERIFY(db->beginTransaction());
        QVERIFY(db->execute(QStringLiteral("DELETE FROM entries WHERE id > 2")));
        QVERIFY(db->commitTransaction());
        QCOMPARE(count(*db), 2);
        QVERIFY(db->execute(QStringLiteral("INSERT INTO entries (name) VALUES ('n')")));
        QCOMPARE(db->changes(), 1);
        // Rows 1 and 2 are left, and SQLite gives the new one the largest id plus one: 3, not 6.
        QCOMPARE(db->lastInsertRowId(), 3);
    }

    void queueIsReentrantAndKeepsEveryRow() {
        auto db = makeDatabase(newPath(), 0);
        bool innerRan = false;
        db->inQueue([&](SealbaseManager* m) {
            QVERIFY(m->isOnQueue());
            // Entered from inside the queue, the inner block has to run at once; waiting for its
            // turn would be waiting for itself.
            m->inQueue([&](SealbaseManager*) { innerRan = true; });
        });
        QVERIFY(innerRan);
        QVERIFY(!db->isOnQueue());

        constexpr int Threads = 8;
        constexpr int PerThread = 100;
        std::vector<std::thread> writers;
        std::atomic<int> failures = 0;
        for (int t = 0; t < Threads; ++t)
            writers.emplace_back([&, t] {
                for (int i = 0; i < PerThread; ++i)
                    db->inQueue([&](SealbaseManager* m) {
                        // The whole transaction sits in one block. All threads share one
                        // connection, so split into three blocks, the steps of one thread could
                        // land in the transaction of another.
                        const bool ok = m->beginTransaction() &&
                                        m->execute(QStringLiteral("INSERT INTO entries (name) VALUES (?)"),
                                                   {QStringLiteral("%1-%2").arg(t).arg(i)}) &&
                                        m->commitTransaction();
                        // Counted here and checked in the main thread after the joins.
                        if (!ok)
                            ++failures;
                    });
            });
        for (auto& w : writers)
            w.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(count(*db), Threads * PerThread);

        QList<int> order;
        std::atomic<bool> onQueue = false;
        // The index is captured by value because the block may run after the loop has moved on.
        for (int i = 0; i < 3; ++i)
            db->inQueueAsync([&, i](SealbaseManager* m) {
                order << i;
                onQueue = m->isOnQueue();
            });
        // An empty block that waits its turn, so the three before it have finished and their
        // results can be read here.
        db->inQueue([](SealbaseManager*) {}); // waits for the blocks before it
        QCOMPARE(order, (QList<int>{0, 1, 2}));
        QVERIFY(onQueue.load());
    }

    void delegateHearsOpenCreateAndFailures() {
        const QString path = newPath();
        Recorder recorder;
        {
            SealbaseManager db(path);
            db.setKdfIterations(TestIterations);
            db.setDelegate(&recorder);
            QVERIFY(db.createKeyloftDatabaseWithPassword(Password));
            QCOMPARE(recorder.created, 1);
            QVERIFY(recorder.createdWhileOpen);
            // A creation reports only that it created, although the database is open afterwards.
            QCOMPARE(recorder.opened, 0);

            db.reallyCloseDatabase();
            std::thread opener([&] { QVERIFY(db.openKeyloftDatabaseWithPassword(Password)); });
            // Taken before join(), after which the thread object no longer has this id.
            const std::thread::id openerId = opener.get_id();
            opener.join();
            QCOMPARE(recorder.opened, 1);
            // The callback runs on the thread that called open, not on the one that set the
            // delegate.
            QVERIFY(recorder.openThread == openerId);
        }
        // A failed create is reported, never silent; the existing file is left alone.
        const QByteArray before = hashOf(path);
        SealbaseManager again(path);
        again.setDelegate(&recorder);
        Error e;
        // The path already holds a database, which a creation must not overwrite, not even with
        // the same password.
        QVERIFY(!again.createKeyloftDatabaseWithPassword(Password, &e));
        QCOMPARE(e.code(), int(SealbaseErrorExists));
        QCOMPARE(recorder.errors.size(), 1);
        QCOMPARE(recorder.errors.first().code(), int(SealbaseErrorExists));
        QCOMPARE(hashOf(path), before);

        SealbaseManager blank(newPath());
        blank.setDelegate(&recorder);
        QVERIFY(!blank.createKeyloftDatabaseWithPassword(QStringLiteral(" \t"), &e));
        QCOMPARE(e.code(), int(SealbaseErrorInvalidPassword));
        // The recorder is shared by the three managers, so its errors go from 1 to 2 to 3.
        QCOMPARE(recorder.errors.size(), 2);
        QVERIFY(!blank.databaseExists());

        SealbaseManager nowhere(m_dir.filePath(QStringLiteral("no/such/folder/orlith.db")));
        nowhere.setDelegate(&recorder);
        // Missing parent folders are not created; the attempt ends as an I/O error.
        QVERIFY(!nowhere.createKeyloftDatabaseWithPassword(Password, &e));
        QCOMPARE(e.code(), int(SealbaseErrorIo));
        QCOMPARE(recorder.errors.size(), 3);
        QVERIFY(!nowhere.isOpen());
    }

    void passwordRuleIsNotBlank_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("spaces") << QStringLiteral("   ") << false;
        QTest::newRow("one letter") << QStringLiteral("a") << true;
        // Spaces around or between letters are allowed; only a password made of nothing but blanks
        // is refused.
        QTest::newRow("inner space") << QStringLiteral(" a b ") << true;
    }

    void passwordRuleIsNotBlank() {
        QFETCH(QString, password);
        QFETCH(bool, valid);
        QCOMPARE(SealbaseManager::passwordIsValid(password), valid);
    }

    void closingKeepsOrWipesThePassword() {
        auto db = makeDatabase(newPath(), 2);
        db->closeDatabase();
        QVERIFY(!db->isOpen());
        QCOMPARE(db->cachedPassword().toString(), Password);
        // Closing keeps the password, so opening again does not need it from the user.
        QVERIFY(db->openDatabaseWithCachedPassword());
        QVERIFY(db->reopenDatabase());
        QCOMPARE(count(*db), 2);
        db->reallyCloseDatabase();
        QVERIFY(!db->isOpen());
        // This way of closing also wipes the password, so the open below has nothing to work with
        // and must fail.
        QVERIFY(db->cachedPassword().isEmpty());
        Error e;
        QVERIFY(!db->openDatabaseWithCachedPassword(&e));
        QVERIFY(!db->execute(QStringLiteral("SELECT 1"), &e));
        QCOMPARE(e.code(), int(SealbaseErrorNotOpen));
        // -1 marks a database that is not open; 0 would be SQLite's value for a version that was
        // never set.
        QCOMPARE(db->schemaVersion(), -1);
    }

    void maintenanceAndInformation() {
        const QString path = newPath();
        auto db = makeDatabase(path, 400, 500);
        QVERIFY(db->setSchemaVersion(31));
        QCOMPARE(db->schemaVersion(), 31);
        // SQLite replies with the mode actually in force, so "delete" means that the switch to WAL
        // was refused.
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("delete"));
        QVERIFY(db->execute(QStringLiteral("DELETE FROM entries WHERE id > 20")));
        // Measured after the DELETE, which only marks pages as free. The file shrinks with the
        // VACUUM.
        const qint64 before = db->databaseSize();
        QCOMPARE(before, QFileInfo(path).size());
        QVERIFY(db->execute(QStringLiteral("VACUUM;")));
        // 20 of 400 rows are left, so even half the size is a generous limit.
        QVERIFY(db->databaseSize() < before / 2);
        QCOMPARE(count(*db), 20);
        QCOMPARE(integrity(*db), QStringLiteral("ok"));
        QCOMPARE(db->schemaVersion(), 31);
        // A large sort stays in memory: no unsealed temporary file is needed.
        QCOMPARE(db->rowsFor(QStringLiteral("SELECT name FROM entries ORDER BY body DESC, name")).size(), 20);
        db->reallyCloseDatabase();
        verifyNoPlaintext(readAll(path), "vacuumed file");
        QCOMPARE(db->cipherVersion(), QStringLiteral("2"));
        QVERIFY(db->cipherProvider().startsWith(QLatin1String("OpenSSL 3.")));
    }

    void restoreReplacesTheDatabaseWithABackup() {
        const QString path = newPath();
        const QString backup = newPath();
        auto db = makeDatabase(path, 10);
        db->closeDatabase();
        QVERIFY(QFile::copy(path, backup));
        QVERIFY(db->openDatabaseWithCachedPassword());
        QVERIFY(db->execute(QStringLiteral("DELETE FROM entries")));

        const QString foreign = newPath();
        // Two whole blocks long, so the size alone does not rule it out as a database.
        writeAll(foreign, QByteArray(8192, 'z'));
        Error e;
        QVERIFY(!db->restoreDatabaseFromFileAtPath(foreign, &e));
        QCOMPARE(e.code(), int(SealbaseErrorNotADatabase));
        QVERIFY(db->isOpen()); // a refused backup changes nothing
        QCOMPARE(count(*db), 0);

        QVERIFY(db->restoreDatabaseFromFileAtPath(backup, &e));
        // A successful restore leaves the database closed but the password remembered; the caller
        // has to open it again.
        QVERIFY(!db->isOpen());
        QVERIFY(db->openDatabaseWithCachedPassword());
        QCOMPARE(count(*db), 10);
        // The backup is copied into place, not moved, so it can be used again.
        QVERIFY(QFile::exists(backup));
    }

    void fullDiskLosesNothingCommitted() {
        const QString path = newPath();
        auto db = makeDatabase(path, 50);
        // Passing the size limit raises this signal, which would end the process by default.
        // Ignored, the write fails with an error instead, much as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit tight = saved;
        // Leaves room for three more pages, 12,288 bytes. Only the soft limit is lowered, so the
        // process may raise it again.
        tight.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size() + 3 * 4096);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        Error e;
        bool ok = db->beginTransaction(&e);
        // Up to 2 MB of bodies against 12 KB of room: the limit is met long before the loop ends,
        // and the first failure stops it.
        for (int i = 0; ok && i < 2000; ++i)
            ok = db->execute(QStringLiteral("INSERT INTO entries (name, body) VALUES ('late', ?)"),
                             {QByteArray(1000, 'x')}, &e);
        if (ok)
            ok = db->commitTransaction(&e);
        // Ends whatever the failure left of the transaction; without one the call does nothing.
        db->rollbackTransaction();
        // Put back before the checks, because a failing QVERIFY returns at once and the limit
        // would then apply to the rest of the run.
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(!ok);
        QCOMPARE(e.code(), int(SealbaseErrorIo));
        db->reallyCloseDatabase();

        SealbaseManager reopened(path);
        QVERIFY(reopened.openKeyloftDatabaseWithPassword(Password));
        QCOMPARE(count(reopened), 50);
        QCOMPARE(integrity(reopened), QStringLiteral("ok"));
    }

    void readOnlyFolderIsAnError() {
        if (geteuid() == 0) {
            // Folder permissions do not bind the superuser: run this case again as "nobody".
            QTemporaryDir home;
            QVERIFY(home.isValid());
            const passwd* nobody = ::getpwnam("nobody");
            // 65534 is the customary id of this user where the system has no such entry.
            const uid_t uid = nobody ? nobody->pw_uid : 65534;
            const gid_t gid = nobody ? nobody->pw_gid : 65534;
            const QByteArray homePath = QFile::encodeName(home.path());
            // The child will no longer be root, so the folder that serves as its home has to
            // belong to it.
            QCOMPARE(::chown(homePath.constData(), uid, gid), 0);
            const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                // The order matters: once the user id is given up, the process may no longer
                // change its groups.
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(126);
                // Root's own folders would be out of reach for the child, so everything it may
                // write to points into the new home. It then runs this one test function, and as
                // an ordinary user goes straight to the part below.
                for (const char* name : {"HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
                    ::setenv(name, homePath.constData(), 1);
                ::unsetenv("XDG_RUNTIME_DIR");
                ::execl(self.constData(), self.constData(), "readOnlyFolderIsAnError", "-silent",
                        static_cast<char*>(nullptr));
                ::_exit(127);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status));
            // 126: the system refused the change of user; 127: "nobody" may not run this binary
            // (a build folder inside a private home). Neither says anything about the database.
            if (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127)
                QSKIP("cannot run this test binary as the user nobody");
            QCOMPARE(WEXITSTATUS(status), 0);
            // The child has done the real test; as root, the rest would only see its writes
            // succeed.
            return;
        }
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("orlith.db"));
        auto db = makeDatabase(path, 5);
        // The database file itself stays writable, but a folder without write permission has no
        // room for a new journal, and without one there is no commit.
        QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0555), 0);
        Error e;
        // The results are only collected here and checked after the permissions are back, since an
        // early return would leave a folder that cannot be emptied.
        const bool wrote = db->execute(QStringLiteral("INSERT INTO entries (name) VALUES ('x')"), &e);
        Recorder recorder;
        SealbaseManager second(folder.filePath(QStringLiteral("second.db")));
        second.setDelegate(&recorder);
        Error createError;
        const bool created = second.createKeyloftDatabaseWithPassword(Password, &createError);
        ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
        QVERIFY(!wrote);
        QCOMPARE(e.code(), int(SealbaseErrorIo));
        QVERIFY(!created);
        QCOMPARE(createError.code(), int(SealbaseErrorIo));
        QCOMPARE(recorder.errors.size(), 1);
        // The refused write left the open connection usable and its rows unchanged.
        QCOMPARE(count(*db), 5);
    }
};

int main(int argc, char** argv) {
    // Checked before anything else, so that a child goes straight to its role without setting up
    // the application or the test run.
    if (argc > 1 && std::strcmp(argv[1], SealbaseTestChild::Flag) == 0)
        return SealbaseTestChild::run(argc, argv);
    TestSupport::isolate();
    QCoreApplication app(argc, argv);
    return TestSupport::exec<TestSealbase>(argc, argv);
}

#include "tst_sealbase.moc"
