#include "SealbaseFileHeader.h"
#include "SealbaseFiles.h"
#include "SealbaseManager.h"
#include "SealbaseTestChild.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {
const QString Password = QStringLiteral("correct horse battery");
const QByteArray Marker = "plainly-visible-secret";
constexpr int TestIterations = 1000;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray hashOf(const QString& path) {
    return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256);
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Finds what must never reach the disk.
void verifyNoPlaintext(const QByteArray& bytes, const char* what) {
    QVERIFY2(!bytes.isEmpty(), what);
    QVERIFY2(!bytes.contains(Marker), what);
    QVERIFY2(!bytes.contains("SQLite format 3"), what);
    QVERIFY2(!bytes.contains(Password.toUtf8()), what);
}

class Recorder : public SealbaseManagerDelegate {
public:
    void didOpenDatabase(SealbaseManager*) override {
        ++opened;
        openThread = std::this_thread::get_id();
    }
    void didCreateDatabase(SealbaseManager* m) override {
        ++created;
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

    QString newPath() { return m_dir.filePath(QStringLiteral("db%1.db").arg(++m_files)); }

    // A fresh database with `rows` entries, left open.
    std::unique_ptr<SealbaseManager> makeDatabase(const QString& path, int rows, int bodySize = 40) {
        auto db = std::make_unique<SealbaseManager>(path);
        db->setKdfIterations(TestIterations);
        Error e;
        if (!db->createKeyloftDatabaseWithPassword(Password, &e))
            qWarning() << e.toString();
        db->execute(QStringLiteral("CREATE TABLE entries (id INTEGER PRIMARY KEY, name TEXT, body BLOB)"));
        db->beginTransaction();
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
        return db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    }

    // Runs this binary as a child in `role` and kills it once it prints `signal`.
    void killChildAt(const char* role, const QString& path, const QByteArray& signal) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(SealbaseTestChild::Flag), QString::fromLatin1(role), path, Password});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains(signal)) {
            QVERIFY2(child.waitForReadyRead(30000), "the child never reached its kill point");
            out += child.readAllStandardOutput();
        }
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void nothingReadableReachesTheDisk() {
        const QString path = newPath();
        auto db = makeDatabase(path, 300);
        // Journal: change every row, copy the journal while the transaction is open.
        QVERIFY(db->beginTransaction());
        QVERIFY(db->execute(QStringLiteral("UPDATE entries SET name = 'changed'")));
        const QByteArray journal = readAll(path + QStringLiteral("-journal"));
        QVERIFY(db->rollbackTransaction());
        db->reallyCloseDatabase();

        verifyNoPlaintext(readAll(path), "database file");
        verifyNoPlaintext(journal, "journal");
        QVERIFY(journal.size() > 300 * 40);

        // A manager made from the path alone opens it with the file's own settings.
        SealbaseManager fresh(path);
        QCOMPARE(fresh.kdfIterations(), SealbaseManager::DefaultKdfIterations);
        QVERIFY(fresh.openKeyloftDatabaseWithPassword(Password));
        QCOMPARE(count(fresh), 300);
        QCOMPARE(fresh.scalar(QStringLiteral("SELECT name FROM entries WHERE id = 1")).toString(),
                 QString::fromLatin1(Marker) + QStringLiteral("0"));
    }

    void newFilesUseTheDefaultIterations() {
        const QString path = newPath();
        SealbaseManager db(path);
        QVERIFY(db.createKeyloftDatabaseWithPassword(Password));
        SealbaseFileHeader header;
        QVERIFY(!SealbaseFileHeader::load(path, &header));
        QCOMPARE(header.iterations(), 256000);
    }

    void fileCutShortAfterItsHeaderStillOpens() {
        // A creation interrupted after the header was written leaves a usable, empty database.
        const QString path = newPath();
        const SealbaseFileHeader header = SealbaseFileHeader::createNew(TestIterations);
        QVERIFY(
            !SealbaseFiles::createFile(path, header.serialize(header.deriveKey(SecureBytes::fromString(Password)))));
        SealbaseManager db(path);
        QVERIFY(db.openKeyloftDatabaseWithPassword(Password));
        QVERIFY(db.execute(QStringLiteral("CREATE TABLE t (v); INSERT INTO t VALUES (1);")));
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
        QCOMPARE(hashOf(path), before);
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    }

    void flippedByteIsTampering_data() {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("inHeader");
        QTest::newRow("header magic") << qint64(3) << true;
        QTest::newRow("header iterations") << qint64(29) << true;
        QTest::newRow("header salt") << qint64(110) << true;
        QTest::newRow("header key check") << qint64(140) << true;
        QTest::newRow("header unused") << qint64(3000) << true;
        QTest::newRow("page 1 schema header") << qint64(4096 + 20) << false;
        QTest::newRow("page 1 body") << qint64(4096 + 2000) << false;
        QTest::newRow("page 1 nonce") << qint64(2 * 4096 - 20) << false;
        QTest::newRow("page 1 tag") << qint64(2 * 4096 - 1) << false;
        for (int page = 2; page <= 6; ++page)
            QTest::addRow("page %d", page) << qint64(page * 4096 + 1234) << false;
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
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        writeAll(path, bytes);

        SealbaseManager db(path);
        Error e;
        if (db.openKeyloftDatabaseWithPassword(Password, &e)) {
            QVERIFY(!inHeader);
            const SqlRows rows = db.rowsFor(QStringLiteral("SELECT * FROM entries"), {}, &e);
            QVERIFY2(rows.isEmpty(), "a tampered page yielded rows");
            if (!e)
                db.rowsFor(QStringLiteral("PRAGMA integrity_check"), {}, &e);
        }
        QVERIFY2(e.isError(), "the flipped byte went unnoticed");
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
        QTest::newRow("cut inside header") << "cut:100" << int(SealbaseErrorNotADatabase);
        QTest::newRow("cut inside a page") << "cut:-1000" << int(SealbaseErrorTampered);
        QTest::newRow("last pages cut off") << "cut:-12288" << int(SealbaseErrorTampered);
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
            writeAll(path, bytes.left(n > 0 ? n : bytes.size() + n));
        } else if (damage == QLatin1String("sqlite")) {
            QFile::remove(path);
            sqlite3* plain = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &plain), SQLITE_OK);
            sqlite3_exec(plain, "CREATE TABLE entries (name); INSERT INTO entries VALUES ('x');", nullptr, nullptr,
                         nullptr);
            sqlite3_close(plain);
        } else if (damage == QLatin1String("random")) {
            QByteArray noise(5 * 4096, '\0');
            for (int i = 0; i < noise.size(); ++i)
                noise[i] = static_cast<char>((i * 7919) ^ (i >> 3));
            writeAll(path, noise);
        } else {
            QFile::remove(path);
        }
        SealbaseManager db(path);
        Error e;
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
        killChildAt(SealbaseTestChild::LongTransaction, path, "ready");
        const QString journal = path + QStringLiteral("-journal");
        QVERIFY2(QFile::exists(journal), "the child left no hot journal");
        verifyNoPlaintext(readAll(journal), "hot journal");

        SealbaseManager db(path);
        QVERIFY(db.openKeyloftDatabaseWithPassword(Password));
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        QCOMPARE(count(db), 100);
        QVERIFY(!QFile::exists(journal));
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
        QCOMPARE(db->cachedPassword().toString(), next);
        QCOMPARE(count(*db), 50); // still usable under the new key
        QVERIFY(db->execute(QStringLiteral("INSERT INTO entries (name) VALUES ('after')")));
        db->reallyCloseDatabase();
        QVERIFY(!QFile::exists(path + QStringLiteral(".rekey")));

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
        QVERIFY(!QFile::exists(copy));
        QVERIFY(db->rollbackTransaction());
        QVERIFY(db->backupDatabaseToPath(copy, &e));
        QVERIFY(!db->backupDatabaseToPath(copy, &e)); // an existing file is never replaced
        QVERIFY(!QFile::exists(copy + QStringLiteral(".partial")));
        QVERIFY(QFileInfo(copy).permissions() & QFileDevice::ReadOwner);
        QVERIFY(!(QFileInfo(copy).permissions() & QFileDevice::ReadOther));

        SealbaseManager other(copy);
        QVERIFY(other.openKeyloftDatabaseWithPassword(Password));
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
        QVERIFY(!open->rekeyDatabaseWithPassword(QStringLiteral("   "), &e));
        QCOMPARE(e.code(), int(SealbaseErrorInvalidPassword));
        QCOMPARE(recorder.rekeyErrors, 2);
        QCOMPARE(open->cachedPassword().toString(), Password);
    }

    void killedRekeyLeavesTheOldDatabase() {
        const QString path = newPath();
        makeDatabase(path, 1500, 1000)->reallyCloseDatabase();
        const QByteArray before = hashOf(path);
        killChildAt(SealbaseTestChild::HalfRekey, path, "half");
        QVERIFY2(QFile::exists(path + QStringLiteral(".rekey")), "the rekey had not started its copy");
        QCOMPARE(hashOf(path), before);

        SealbaseManager db(path);
        db.setKdfIterations(TestIterations);
        QVERIFY(!db.checkPassword(QString::fromLatin1(SealbaseTestChild::NewPassword)));
        QVERIFY(db.openKeyloftDatabaseWithPassword(Password));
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
        other.setKdfIterations(TestIterations * 2); // the attach follows the file's own settings
        QVERIFY(other.createKeyloftDatabaseWithPassword(QStringLiteral("other password")));
        QVERIFY(other.execute(QStringLiteral("CREATE TABLE staged_fields (entry_id, value)")));
        QVERIFY(other.execute(QStringLiteral("INSERT INTO staged_fields VALUES (?, ?), (?, ?)"),
                              {1, QStringLiteral("one"), 2, QStringLiteral("two")}));

        Error e;
        QVERIFY(!main->execute(QStringLiteral("ATTACH DATABASE ? AS ? KEY ?"),
                               {otherPath, QStringLiteral("staged"), QStringLiteral("wrong")}, &e));
        QCOMPARE(e.code(), int(SealbaseErrorWrongPassword));
        QVERIFY(main->rowsFor(QStringLiteral("SELECT * FROM staged.staged_fields")).isEmpty());

        QVERIFY2(main->execute(QStringLiteral("ATTACH DATABASE ? AS ? KEY ?"),
                               {otherPath, QStringLiteral("staged"), QStringLiteral("other password")}, &e),
                 qPrintable(e.toString()));
        const SqlRows rows = main->rowsFor(QStringLiteral("SELECT value FROM staged.staged_fields ORDER BY entry_id"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).value(QStringLiteral("value")).toString(), QStringLiteral("two"));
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
        for (const QString& target : {plain, QStringLiteral("file:%1?vfs=unix").arg(plain)}) {
            QVERIFY(!main->execute(QStringLiteral("ATTACH DATABASE ? AS loose"), {target}, &e));
            QVERIFY(!main->execute(QStringLiteral("CREATE TABLE loose.t (v)")));
        }
        QVERIFY(!QFile::exists(plain));
    }

    void attachWithKeyCreatesAMissingFileSealed() {
        auto main = makeDatabase(newPath(), 1);
        const QString extra = newPath();
        QVERIFY(main->execute(QStringLiteral("ATTACH DATABASE ? AS extra KEY ?"), {extra, QStringLiteral("k e y")}));
        QVERIFY(main->execute(QStringLiteral("CREATE TABLE extra.t (v); INSERT INTO extra.t VALUES (?);"),
                              {QString::fromLatin1(Marker)}));
        QVERIFY(main->execute(QStringLiteral("DETACH DATABASE extra")));
        verifyNoPlaintext(readAll(extra), "attached file");
        SealbaseManager reader(extra);
        QVERIFY(reader.openKeyloftDatabaseWithPassword(QStringLiteral("k e y")));
        QCOMPARE(reader.scalar(QStringLiteral("SELECT v FROM t")).toString(), QString::fromLatin1(Marker));
    }

    void valuesAreBoundLiterally() {
        auto db = makeDatabase(newPath(), 0);
        QVERIFY(db->execute(QStringLiteral("CREATE TABLE kinds (t TEXT, i INTEGER, r REAL, b BLOB, n)")));
        const QString hostile = QStringLiteral("x'); DROP TABLE entries; --");
        const QByteArray blob("\x00\x01\xff", 3);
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
        const QVariantList params = {2, 5};
        const SqlRows expected = db->rowsFor(sql, params);
        QCOMPARE(expected.size(), 6);

        SqlRows seen;
        QStringList texts, shared;
        Error e;
        QVERIFY(db->forEachRow(
            sql, params,
            [&](const SqlCursor& row) {
                SqlRow map;
                for (int i = 0; i < row.columnCount(); ++i)
                    map.insert(row.columnNames().at(i), row.value(i));
                seen << map;
                const int t = row.columnIndex(u"t");
                if (t < 0)
                    return;
                QCOMPARE(row.columnIndex(u"id"), 0);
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
        QCOMPARE(shared.at(4).constData(), shared.at(3).constData()); // one string for the repeat

        QVERIFY(!db->forEachRow(QStringLiteral("SELECT * FROM nowhere"), {}, [](const SqlCursor&) {}, &e));
        QCOMPARE(e.code(), int(SealbaseErrorSql));
        db->closeDatabase();
        QVERIFY(!db->forEachRow(QStringLiteral("SELECT * FROM kinds"), {}, [](const SqlCursor&) {}, &e));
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
            inner += int(db->rowsFor(all).size());
            for (int i = 0; i < 80; ++i)
                db->scalar(QStringLiteral("SELECT %1 + ?").arg(outer.size() * 100 + i), {i});
        }));
        QCOMPARE(outer, (QList<qint64>{1, 2, 3, 4, 5}));
        QCOMPARE(inner, 25);

        bool threw = false;
        try {
            db->forEachRow(all, {}, [](const SqlCursor&) { throw std::runtime_error("stop"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        QVERIFY(threw);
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
        QCOMPARE(db->lastInsertRowId(), 3);
    }

    void queueIsReentrantAndKeepsEveryRow() {
        auto db = makeDatabase(newPath(), 0);
        bool innerRan = false;
        db->inQueue([&](SealbaseManager* m) {
            QVERIFY(m->isOnQueue());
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
                        const bool ok = m->beginTransaction() &&
                                        m->execute(QStringLiteral("INSERT INTO entries (name) VALUES (?)"),
                                                   {QStringLiteral("%1-%2").arg(t).arg(i)}) &&
                                        m->commitTransaction();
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
        for (int i = 0; i < 3; ++i)
            db->inQueueAsync([&, i](SealbaseManager* m) {
                order << i;
                onQueue = m->isOnQueue();
            });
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
            QCOMPARE(recorder.opened, 0);

            db.reallyCloseDatabase();
            std::thread opener([&] { QVERIFY(db.openKeyloftDatabaseWithPassword(Password)); });
            const std::thread::id openerId = opener.get_id();
            opener.join();
            QCOMPARE(recorder.opened, 1);
            QVERIFY(recorder.openThread == openerId);
        }
        // A failed create is reported, never silent; the existing file is left alone.
        const QByteArray before = hashOf(path);
        SealbaseManager again(path);
        again.setDelegate(&recorder);
        Error e;
        QVERIFY(!again.createKeyloftDatabaseWithPassword(Password, &e));
        QCOMPARE(e.code(), int(SealbaseErrorExists));
        QCOMPARE(recorder.errors.size(), 1);
        QCOMPARE(recorder.errors.first().code(), int(SealbaseErrorExists));
        QCOMPARE(hashOf(path), before);

        SealbaseManager blank(newPath());
        blank.setDelegate(&recorder);
        QVERIFY(!blank.createKeyloftDatabaseWithPassword(QStringLiteral(" \t"), &e));
        QCOMPARE(e.code(), int(SealbaseErrorInvalidPassword));
        QCOMPARE(recorder.errors.size(), 2);
        QVERIFY(!blank.databaseExists());

        SealbaseManager nowhere(m_dir.filePath(QStringLiteral("no/such/folder/orlith.db")));
        nowhere.setDelegate(&recorder);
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
        QVERIFY(db->openDatabaseWithCachedPassword());
        QVERIFY(db->reopenDatabase());
        QCOMPARE(count(*db), 2);
        db->reallyCloseDatabase();
        QVERIFY(!db->isOpen());
        QVERIFY(db->cachedPassword().isEmpty());
        Error e;
        QVERIFY(!db->openDatabaseWithCachedPassword(&e));
        QVERIFY(!db->execute(QStringLiteral("SELECT 1"), &e));
        QCOMPARE(e.code(), int(SealbaseErrorNotOpen));
        QCOMPARE(db->schemaVersion(), -1);
    }

    void maintenanceAndInformation() {
        const QString path = newPath();
        auto db = makeDatabase(path, 400, 500);
        QVERIFY(db->setSchemaVersion(31));
        QCOMPARE(db->schemaVersion(), 31);
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("delete"));
        QVERIFY(db->execute(QStringLiteral("DELETE FROM entries WHERE id > 20")));
        const qint64 before = db->databaseSize();
        QCOMPARE(before, QFileInfo(path).size());
        QVERIFY(db->execute(QStringLiteral("VACUUM;")));
        QVERIFY(db->databaseSize() < before / 2);
        QCOMPARE(count(*db), 20);
        QCOMPARE(integrity(*db), QStringLiteral("ok"));
        QCOMPARE(db->schemaVersion(), 31);
        // A large sort stays in memory: no unsealed temporary file is needed.
        QCOMPARE(db->rowsFor(QStringLiteral("SELECT name FROM entries ORDER BY body DESC, name")).size(), 20);
        db->reallyCloseDatabase();
        verifyNoPlaintext(readAll(path), "vacuumed file");
        QCOMPARE(db->cipherVersion(), QStringLiteral("1"));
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
        writeAll(foreign, QByteArray(8192, 'z'));
        Error e;
        QVERIFY(!db->restoreDatabaseFromFileAtPath(foreign, &e));
        QCOMPARE(e.code(), int(SealbaseErrorNotADatabase));
        QVERIFY(db->isOpen()); // a refused backup changes nothing
        QCOMPARE(count(*db), 0);

        QVERIFY(db->restoreDatabaseFromFileAtPath(backup, &e));
        QVERIFY(!db->isOpen());
        QVERIFY(db->openDatabaseWithCachedPassword());
        QCOMPARE(count(*db), 10);
        QVERIFY(QFile::exists(backup));
    }

    void fullDiskLosesNothingCommitted() {
        const QString path = newPath();
        auto db = makeDatabase(path, 50);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit tight = saved;
        tight.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size() + 3 * 4096);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        Error e;
        bool ok = db->beginTransaction(&e);
        for (int i = 0; ok && i < 2000; ++i)
            ok = db->execute(QStringLiteral("INSERT INTO entries (name, body) VALUES ('late', ?)"),
                             {QByteArray(1000, 'x')}, &e);
        if (ok)
            ok = db->commitTransaction(&e);
        db->rollbackTransaction();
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
        if (geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("orlith.db"));
        auto db = makeDatabase(path, 5);
        QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0555), 0);
        Error e;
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
        QCOMPARE(count(*db), 5);
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], SealbaseTestChild::Flag) == 0)
        return SealbaseTestChild::run(argc, argv);
    QCoreApplication app(argc, argv);
    TestSealbase test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sealbase.moc"
