/*
 * Tests the syncing of two or more home databases through a shared local folder, from the sealing
 * of single files up to whole runs that are cancelled, killed or short of disk space. Most tests
 * change rows in one home, sync the homes in turn and compare their full contents; an empty sync
 * text means that the run reported no error. Homes that are to exchange data need the same key and
 * folder. The folder is shared by the tests and emptied before each of them. The binary also
 * starts itself as a child process, told by an environment variable to sync one home and die
 * partway through.
 */
#include "support/TestMain.h"
#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMField.h"
#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DMType.h"
#include "platform/corekeyloft/MVChangesetApplier.h"
#include "platform/corekeyloft/MVSessionMetaDb.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "platform/corekeyloft/MVSyncFileSealer.h"
#include "platform/corekeyloft/MVSyncFileSystem.h"
#include "support/SyncHome.h"

#include <QtTest>

#include <QProcess>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {
// Makes a key of 32 bytes, the same length as generateSyncKey() gives. Homes built with different
// letters cannot read each other's files.
QByteArray testKey(char fill) {
    return QByteArray(32, fill);
}

// Takes 16 bytes of a freshly generated key, which become 32 hex digits, so each call gives a new
// identifier.
QString guid() {
    return QString::fromLatin1(MVSessionManager::generateSyncKey().left(16).toHex());
}

// A disk that fills up: writes fail with ENOSPC once `budget` bytes have gone out.
class FullDisk : public MVSyncFileSystem {
public:
    FullDisk(qint64 budget, QString disk) : m_budget(budget), m_disk(std::move(disk)) {}

protected:
    // Counts only paths below m_disk, so files elsewhere are written as usual. With 200 bytes
    // left, a write of 150 passes and leaves 50; a following write of 100 puts 50 bytes on disk
    // and then fails, leaving a partial file as a really full disk would.
    bool writeAll(int fd, const char* data, qint64 size, const QString& path, Error* error) override {
        if (path.startsWith(m_disk) && size > m_budget) {
            MVSyncFileSystem::writeAll(fd, data, m_budget, path, nullptr);
            m_budget = 0;
            return Error::set(error, errnoError(ENOSPC, QStringLiteral("Writing"), path));
        }
        if (path.startsWith(m_disk))
            m_budget -= size;
        return MVSyncFileSystem::writeAll(fd, data, size, path, error);
    }

private:
    qint64 m_budget;
    QString m_disk;
};

QString shards(const QString& folder) {
    return folder + QStringLiteral("/Keyloft/shards");
}

// Sorted by name, which puts the changeset files before the metadata file. Some tests rely on that
// order.
QStringList folderFiles(const QString& folder) {
    return QDir(shards(folder)).entryList(QDir::Files, QDir::Name);
}
} // namespace

class TestSync : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so all homes of a test meet in the same place.
    QTemporaryDir m_folder;
    QString folder() const { return m_folder.path(); }

    // Adds an entry with a category, two fields and an attachment; answers the entry's GUID.
    static QString addEntry(SyncHome& home, const QString& name,
                            const QString& stamp = QStringLiteral("2026-01-01 10:00:00")) {
        const QString category = guid(), entry = guid();
        home.exec(QStringLiteral("INSERT INTO categories (id, name, created_at, updated_at) VALUES (?, ?, ?, ?);"),
                  {category, name + QStringLiteral(" things"), stamp, stamp});
        home.exec(QStringLiteral(
                      "INSERT INTO entries (id, name, category_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?);"),
                  {entry, name, category, stamp, stamp});
        // Uses a label the home already has; fields need an existing type row to point at.
        const QString type = home.value(QStringLiteral("SELECT id FROM types ORDER BY name LIMIT 1;")).toString();
        // The values read like "Alpha secret 0". The word "secret" is what later checks search for
        // in the files on disk.
        for (int i = 0; i < 2; ++i)
            home.exec(QStringLiteral("INSERT INTO fields (id, entry_id, type_id, value, idx, created_at, updated_at) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?);"),
                      {guid(), entry, type, name + QStringLiteral(" secret %1").arg(i), i, stamp, stamp});
        // The data starts with a zero byte, so its length of 8 is given explicitly: three control
        // bytes and the five characters of " blob". Without it the array would end at the first
        // byte and be empty.
        home.exec(QStringLiteral("INSERT INTO attachments (id, entry_id, name, data, created_at, updated_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?);"),
                  {guid(), entry, name + QStringLiteral(".bin"), QByteArray("\x00\x01\x02 blob", 8), stamp, stamp});
        return entry;
    }

    // Prints the rows found on one side only before comparing, since a failing list compare shows
    // little of the difference. A failed QCOMPARE returns from this helper alone; the calling test
    // runs on, though it is marked as failed.
    static void expectSame(SyncHome& a, SyncHome& b) {
        const QStringList left = a.contents(), right = b.contents();
        if (left != right) {
            for (const QString& row : left)
                if (!right.contains(row))
                    qWarning().noquote() << "only in A:" << row;
            for (const QString& row : right)
                if (!left.contains(row))
                    qWarning().noquote() << "only in B:" << row;
        }
        QCOMPARE(left, right);
    }

    // Three runs are needed for both sides to agree: A sends its changes, B takes them and sends
    // its own, and A then takes B's.
    static void syncAll(SyncHome& a, SyncHome& b) {
        QCOMPARE(a.syncText(), QString());
        QCOMPARE(b.syncText(), QString());
        QCOMPARE(a.syncText(), QString());
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no test sees files left
    // by the one before.
    void init() { QDir(shards(folder())).removeRecursively(); }

    void sealedFilesOpenOnlyWithTheirKeyNameAndNumber() {
        const MVSyncFileSealer sealer(testKey('k'));
        // Kind, number and name are given when sealing and must be given again, unchanged, when
        // opening. A file put in the place of another therefore does not open, even with the right
        // key.
        const QByteArray file = sealer.seal(MVSyncFileSealer::Changesets, 7, QStringLiteral("c-7"), "plain text");
        QVERIFY(!file.contains("plain text"));
        QByteArray out;
        QVERIFY(sealer.open(file, MVSyncFileSealer::Changesets, 7, QStringLiteral("c-7"), &out));
        QCOMPARE(out, QByteArray("plain text"));
        QVERIFY(
            !MVSyncFileSealer(testKey('x')).open(file, MVSyncFileSealer::Changesets, 7, QStringLiteral("c-7"), &out));
        QVERIFY(!sealer.open(file, MVSyncFileSealer::Changesets, 8, QStringLiteral("c-7"), &out));
        QVERIFY(!sealer.open(file, MVSyncFileSealer::Changesets, 7, QStringLiteral("c-8"), &out));
        QVERIFY(!sealer.open(file, MVSyncFileSealer::Metadata, 7, QStringLiteral("c-7"), &out));
        // Losing a single byte at the end is enough for the file to be refused.
        QVERIFY(!sealer.open(file.left(file.size() - 1), MVSyncFileSealer::Changesets, 7, QStringLiteral("c-7"), &out));
        QByteArray flipped = file;
        // Changes one bit in the middle of the file.
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x20);
        QVERIFY(!sealer.open(flipped, MVSyncFileSealer::Changesets, 7, QStringLiteral("c-7"), &out));
        QVERIFY(sealer.seal(MVSyncFileSealer::Changesets, 7, QStringLiteral("c-7"), "plain text") !=
                file); // fresh nonce
    }

    void syncKeyLivesSealedAndGoesWithRemotesAndQueue() {
        const QByteArray key = MVSessionManager::generateSyncKey();
        QCOMPARE(key.size(), 32);
        QVERIFY(key != MVSessionManager::generateSyncKey());
        QString metaPath;
        QTemporaryDir homeDir;
        {
            // An explicit database path keeps the home's files after the block, so that they can
            // be read raw and opened again.
            SyncHome home(key, folder(), true, homeDir.path() + QStringLiteral("/Keyloft.db"));
            metaPath = home.sessionManager->keyloftMetaDbURL();
            QCOMPARE(home.sessionManager->getSyncKey(), key);
            addEntry(home, QStringLiteral("Queued"));
            QVERIFY(home.sessionManager->numberOfChangesetsInOutputQ() > 0);
        }
        QFile file(metaPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray raw = file.readAll();
        // Both the key and the queued rows are stored here, and neither may appear as plain bytes.
        QVERIFY(!raw.contains(key));
        QVERIFY(!raw.contains("Queued secret"));

        MVSessionMetaDb meta(metaPath);
        {
            // Opened without a key argument, so the key found below is the one stored by the first
            // home.
            SyncHome reopened(QByteArray(), folder(), true, homeDir.path() + QStringLiteral("/Keyloft.db"));
            MVSessionSyncKeyHelper helper(reopened.sessionManager.get());
            QVERIFY(helper.syncKeyExists());
            // 31 bytes is one short of a valid key. The refusal must leave the stored key in
            // place.
            QVERIFY(!helper.setSyncKey(QByteArray(31, 'x')));
            QCOMPARE(reopened.sessionManager->getSyncKey(), key);
        }
        QVERIFY(!meta.open(QStringLiteral("wrong password"), 1000));
        QVERIFY(meta.open(SyncHome::Password, 1000));
        QCOMPARE(meta.syncKey(), key);
        // Changes only the password: the old one stops working, the new one opens the file, and
        // the sync key inside stays the same.
        QVERIFY(meta.rekey(QStringLiteral("new password")));
        meta.close();
        QVERIFY(!meta.open(SyncHome::Password, 1000));
        QVERIFY(meta.open(QStringLiteral("new password"), 1000));
        QCOMPARE(meta.syncKey(), key);
        // Adds a remote so that the deletion below has one to remove. The queue still holds the
        // "Queued" entry from the first block.
        QVERIFY(meta.saveRemote({QStringLiteral("f"), 4, QStringLiteral("x"), 3}));
        QVERIFY(meta.deleteSyncKeyRemotesAndQueue());
        QVERIFY(meta.syncKey().isEmpty());
        QCOMPARE(meta.numberOfChangesetsInOutputQ(), 0);
        QVERIFY(meta.remotes().isEmpty());
    }

    void twoHomesConverge() {
        // Two separate databases with the same key and folder. Each brings its own standard
        // labels, so the first sync also has to join rows that have equal names but different
        // identifiers.
        SyncHome a(testKey('s'), folder()), b(testKey('s'), folder());
        const QString aEntry = addEntry(a, QStringLiteral("Alpha"));
        const QString bEntry = addEntry(b, QStringLiteral("Beta"));
        syncAll(a, b);
        expectSame(a, b);
        QCOMPARE(a.value(QStringLiteral("SELECT COUNT(*) FROM entries;")).toInt(), 2);
        // The standard labels of both homes merged into one set; fields point at the survivors.
        QCOMPARE(a.value(QStringLiteral("SELECT COUNT(*) FROM types;")).toInt(),
                 a.value(QStringLiteral("SELECT COUNT(DISTINCT name) FROM types;")).toInt());
        QCOMPARE(
            a.value(QStringLiteral("SELECT COUNT(*) FROM fields WHERE type_id NOT IN (SELECT id FROM types);")).toInt(),
            0);

        // Edits and deletes on both sides, of every kind of row.
        a.exec(QStringLiteral("UPDATE entries SET name = 'Alpha 2', is_favorite = 1, updated_at = '2026-02-01 "
                              "10:00:00' WHERE id = ?;"),
               {aEntry});
        a.exec(QStringLiteral("UPDATE fields SET value = 'changed', updated_at = '2026-02-01 10:00:00' WHERE entry_id "
                              "= ? AND idx = 0;"),
               {bEntry});
        b.exec(QStringLiteral("DELETE FROM attachments WHERE entry_id = ?;"), {aEntry});
        b.exec(QStringLiteral("UPDATE categories SET name = 'Renamed', updated_at = '2026-02-01 10:00:00' WHERE id = "
                              "(SELECT category_id FROM entries WHERE id = ?);"),
               {bEntry});
        b.exec(
            QStringLiteral("INSERT INTO types (id, name, mode, created_at, updated_at) VALUES (?, 'Custom label', 0, "
                           "'2026-02-01 10:00:00', '2026-02-01 10:00:00');"),
            {guid()});
        // Created on A but deleted on B further down, so the deletion has to travel back to the
        // home where the entry began.
        const QString gone = addEntry(a, QStringLiteral("Gamma"));
        syncAll(a, b);
        expectSame(a, b);
        // Fields and attachments go before the entry they belong to, so that no statement leaves
        // rows pointing at a missing entry.
        b.exec(QStringLiteral("DELETE FROM fields WHERE entry_id = ?;"), {gone});
        b.exec(QStringLiteral("DELETE FROM attachments WHERE entry_id = ?;"), {gone});
        b.exec(QStringLiteral("DELETE FROM entries WHERE id = ?;"), {gone});
        syncAll(a, b);
        expectSame(a, b);
        QCOMPARE(a.value(QStringLiteral("SELECT COUNT(*) FROM entries WHERE id = ?;"), {gone}).toInt(), 0);
        QCOMPARE(a.value(QStringLiteral("SELECT name FROM entries WHERE id = ?;"), {aEntry}).toString(),
                 QStringLiteral("Alpha 2"));

        // Nothing in the folder is readable text.
        for (const QString& name : folderFiles(folder())) {
            QFile f(shards(folder()) + u'/' + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            // Field values contain "secret" and entry names "Alpha"; the file name is passed along
            // so that a failure tells which file was readable.
            QVERIFY2(!bytes.contains("secret") && !bytes.contains("Alpha"), qPrintable(name));
        }
        // A sync with nothing new changes nothing and leaves no lock.
        const QStringList before = a.contents();
        QCOMPARE(a.syncText(), QString());
        QCOMPARE(a.contents(), before);
        QVERIFY(!QFile::exists(shards(folder()) + QStringLiteral("/keyloft-sync.lock")));
    }

    void conflictRules_data() {
        QTest::addColumn<QString>("aStamp");
        QTest::addColumn<QString>("bStamp");
        // Only the two rows with equal stamps pass a non-zero authority: 1 lets the syncing home
        // win, 2 the version from the folder.
        QTest::addColumn<int>("authority");
        QTest::addColumn<QString>("winner");
        QTest::newRow("A newer") << "2026-03-02 00:00:00"
                                 << "2026-03-01 00:00:00" << 0 << "A";
        QTest::newRow("B newer") << "2026-03-01 00:00:00"
                                 << "2026-03-02 00:00:00" << 0 << "B";
        QTest::newRow("tie, this device wins") << "2026-03-01 00:00:00"
                                               << "2026-03-01 00:00:00" << 1 << "A";
        QTest::newRow("tie, the service wins") << "2026-03-01 00:00:00"
                                               << "2026-03-01 00:00:00" << 2 << "B";
    }

    void conflictRules() {
        QFETCH(QString, aStamp);
        QFETCH(QString, bStamp);
        QFETCH(int, authority);
        QFETCH(QString, winner);
        SyncHome a(testKey('c'), folder()), b(testKey('c'), folder());
        const QString entry = addEntry(a, QStringLiteral("Shared"));
        syncAll(a, b);
        a.exec(QStringLiteral("UPDATE entries SET name = 'A name', updated_at = ? WHERE id = ?;"), {aStamp, entry});
        b.exec(QStringLiteral("UPDATE entries SET name = 'B name', updated_at = ? WHERE id = ?;"), {bStamp, entry});
        // B goes first so that its edit is already in the folder when A syncs. The decision is
        // then made on A, and the two runs after it carry the result to B and settle A again.
        QCOMPARE(b.syncText(), QString());
        // A meets B's edit: with a tie, A's authority decides.
        QCOMPARE(a.syncText(1, authority), QString());
        QCOMPARE(b.syncText(), QString());
        QCOMPARE(a.syncText(), QString());
        expectSame(a, b);
        // In the row "tie, the service wins" both stamps are equal and the authority is 2, so "B
        // name" is expected in both homes, although A was the one that decided.
        QCOMPARE(a.value(QStringLiteral("SELECT name FROM entries WHERE id = ?;"), {entry}).toString(),
                 winner + QStringLiteral(" name"));
    }

    void deleteAgainstEditKeepsTheEdit() {
        SyncHome a(testKey('d'), folder()), b(testKey('d'), folder());
        const QString entry = addEntry(a, QStringLiteral("Kept"));
        syncAll(a, b);
        // A deletes the entry with everything in it, while B, not knowing this, only renames it.
        a.exec(QStringLiteral("DELETE FROM fields WHERE entry_id = ?;"), {entry});
        a.exec(QStringLiteral("DELETE FROM attachments WHERE entry_id = ?;"), {entry});
        a.exec(QStringLiteral("DELETE FROM entries WHERE id = ?;"), {entry});
        b.exec(QStringLiteral("UPDATE entries SET name = 'Edited', updated_at = '2026-05-01 00:00:00' WHERE id = ?;"),
               {entry});
        // The deletion reaches the folder first. B then meets it with an unsent edit of the same
        // entry, and A's second run has to bring the entry back.
        QCOMPARE(a.syncText(), QString());
        QCOMPARE(b.syncText(), QString());
        QCOMPARE(a.syncText(), QString());
        expectSame(a, b);
        QCOMPARE(a.value(QStringLiteral("SELECT name FROM entries WHERE id = ?;"), {entry}).toString(),
                 QStringLiteral("Edited"));
        // B did not edit the fields or the attachment, yet they must return as well: the entry
        // comes back whole, not as an empty shell.
        QCOMPARE(a.value(QStringLiteral("SELECT COUNT(*) FROM fields WHERE entry_id = ?;"), {entry}).toInt(), 2);
        QCOMPARE(a.value(QStringLiteral("SELECT COUNT(*) FROM attachments WHERE entry_id = ?;"), {entry}).toInt(), 1);
    }

    void applyingTwiceChangesNothingAndGapsAreRefused() {
        SyncHome a(testKey('g'), folder(), false);
        // A changeset is identified by its origin, "peer", and its number, here 1. The applier
        // remembers the last number it applied for each origin.
        MVChangeset first{QStringLiteral("peer"), 1, true, {}};
        MVChangeRecord row;
        row.table = quint8(MVSyncTables::indexOf(QStringLiteral("categories")));
        row.guid = guid();
        // The values stand in column order and the first repeats the row's GUID. The two must
        // agree, which is why both are changed together for the third changeset below.
        row.values = {row.guid, QStringLiteral("From peer"), QVariant::fromValue(nullptr),
                      QStringLiteral("2026-01-01 00:00:00"), QStringLiteral("2026-01-01 00:00:00")};
        first.records << row;
        MVChangesetApplier applier(a.db.get(), a.sessionManager->metaDb());
        MVChangesetApplier::Result result;
        QVERIFY(applier.apply({first}, &result, nullptr));
        QCOMPARE(result.applied, 1);
        const QStringList once = a.contents();
        // Number 1 has been applied already, so it is counted as skipped and no row changes.
        QVERIFY(applier.apply({first}, &result, nullptr));
        QCOMPARE(result.skipped, 1);
        QCOMPARE(a.contents(), once);

        // Jumps from 1 to 3. Number 2 is missing, so the changeset must be refused as a whole.
        MVChangeset third{QStringLiteral("peer"), 3, false, {}};
        row.guid = row.values[0].toString() + QStringLiteral("x");
        row.values[0] = row.guid;
        third.records << row;
        Error error;
        QVERIFY(!applier.apply({third}, &result, &error));
        QCOMPARE(error.code(), int(MVSessionSyncErrorOutOfOrder));
        QCOMPARE(a.contents(), once);
        // The remembered number stays at 1 after the refusal, so number 2 is still the next one
        // expected.
        QCOMPARE(MVChangesetApplier::appliedCsn(a.db.get(), QStringLiteral("peer")), 1);
    }

    void overwriteRestoreAndMerge() {
        SyncHome a(testKey('o'), folder(), false), b(testKey('o'), folder(), false);
        const QString shared = addEntry(a, QStringLiteral("Shared"));
        syncAll(a, b);
        // Not synced yet, so the overwrite below can neither see nor keep this entry.
        addEntry(b, QStringLiteral("Only B"));
        // Overwrite: the folder holds A's data only; B's next sync merges its own back in.
        QCOMPARE(a.syncText(2), QString());
        QCOMPARE(a.value(QStringLiteral("SELECT COUNT(*) FROM entries;")).toInt(), 1);
        // Numbering starts again at 1: the older changeset files are gone and one file holds all
        // of A's data.
        QCOMPARE(folderFiles(folder()),
                 QStringList({QStringLiteral("keyloft-changesets-1.db"), QStringLiteral("keyloft-metadata.db")}));
        syncAll(a, b);
        expectSame(a, b);
        QCOMPARE(a.value(QStringLiteral("SELECT COUNT(*) FROM entries;")).toInt(), 2);

        // Restore: B's local-only changes go, the folder's data comes back; no changeset is written.
        b.exec(
            QStringLiteral("UPDATE entries SET name = 'Local only', updated_at = '2027-01-01 00:00:00' WHERE id = ?;"),
            {shared});
        addEntry(b, QStringLiteral("Unsent"));
        const QStringList filesBefore = folderFiles(folder());
        // The local rename carries the latest stamp in this test, from 2027. It is dropped all the
        // same, as is "Unsent", because a restore does not weigh stamps against each other.
        QCOMPARE(b.syncText(3), QString());
        QCOMPARE(folderFiles(folder()), filesBefore);
        expectSame(a, b);
        // After a restore the two homes go on syncing.
        addEntry(b, QStringLiteral("After restore"));
        syncAll(a, b);
        expectSame(a, b);

        // Merge into a folder with another history: both sides keep their records.
        SyncHome c(testKey('o'), folder(), false);
        addEntry(c, QStringLiteral("From C"));
        QCOMPARE(c.syncText(4), QString());
        syncAll(a, c);
        QCOMPARE(b.syncText(), QString());
        expectSame(a, c);
        expectSame(a, b);
        // The four are "Shared", "Only B", "After restore" and "From C". "Unsent" was lost in the
        // restore and must not come back.
        QCOMPARE(c.value(QStringLiteral("SELECT COUNT(*) FROM entries;")).toInt(), 4);
    }

    void restoreFromAnEmptyFolderFails() {
        SyncHome a(testKey('r'), folder(), false);
        addEntry(a, QStringLiteral("Mine"));
        // There is nothing to restore from, so the run has to fail before it clears the local
        // data. The entry must still be there and the lock must be released.
        const Error error = a.sync(3);
        QCOMPARE(error.code(), 18);
        QCOMPARE(a.value(QStringLiteral("SELECT COUNT(*) FROM entries;")).toInt(), 1);
        QVERIFY(!QFile::exists(shards(folder()) + QStringLiteral("/keyloft-sync.lock")));
    }

    void lockInUseAndStaleLock() {
        SyncHome a(testKey('l'), folder(), false);
        QCOMPARE(a.syncText(), QString());
        const QString lock = shards(folder()) + QStringLiteral("/keyloft-sync.lock");
        QFile f(lock);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Xdgni454");
        f.close();
        // The lock file was written a moment ago, so it counts as in use: the sync stops and
        // leaves it alone.
        Error error = a.sync();
        QCOMPARE(error.code(), 24);
        QCOMPARE(error.localizedDescription(), QStringLiteral("Sync lock in use"));
        QCOMPARE(error.failureReason(), QStringLiteral("Another Keyloft client is accessing your Local Folder data.  "
                                                       "Please finish the operation with them and retry"));
        QVERIFY(QFile::exists(lock)); // another client's lock stays

        // One second past the limit of two minutes (120 s). Setting the file time back saves the
        // test the real wait.
        const time_t old = time(nullptr) - 121;
        struct utimbuf times {
            old, old
        };
        QCOMPARE(utime(QFile::encodeName(lock).constData(), &times), 0);
        // The run that finds a stale lock deletes it but still reports code 24. Only the next run
        // syncs.
        error = a.sync();
        QCOMPARE(error.code(), 24);
        QCOMPARE(error.localizedDescription(), QStringLiteral("Sync lock found that's older than two minutes"));
        QVERIFY(error.failureReason().startsWith(
            QStringLiteral("Found a sync lock that's older than two minutes.  We deleted")));
        QVERIFY(!QFile::exists(lock));
        QCOMPARE(a.syncText(), QString());
    }

    void onlyOneProcessTakesTheLock() {
        QTemporaryDir dir;
        const QString staged = dir.path() + QStringLiteral("/staged"), lock = dir.path() + QStringLiteral("/lock");
        QVERIFY(MVSyncFileSystem::defaultManager().writeFile(staged, "Xdgni454", nullptr));
        constexpr int racers = 8;
        // Serves as a starting gate: each child blocks reading one byte, and the parent writes
        // eight bytes at once after all children exist, so that they reach the link step close
        // together.
        int readPipe[2];
        QCOMPARE(pipe(readPipe), 0);
        QList<pid_t> children;
        for (int i = 0; i < racers; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                char go;
                (void)!read(readPipe[0], &go, 1);
                // Passes the result on as the exit status. _exit() ends the forked copy here,
                // without running exit handlers it inherited from the parent and without letting
                // it go on through the rest of the test.
                _exit(MVSyncFileSystem::defaultManager().linkItem(staged, lock, nullptr) ? 0 : 1);
            }
            children << pid;
        }
        (void)!write(readPipe[1], QByteArray(racers, 'g').constData(), racers);
        int winners = 0;
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            // Adds 1 for a child that ended normally with status 0; a child that crashed does not
            // count as a winner.
            winners += WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        ::close(readPipe[0]);
        ::close(readPipe[1]);
        QCOMPARE(winners, 1);
    }

    void wrongSyncKeyIsRefused() {
        // The keys differ only in the case of the letter. The first home writes the metadata file,
        // so the second is the one that cannot open it.
        SyncHome a(testKey('w'), folder()), other(testKey('W'), folder());
        addEntry(a, QStringLiteral("Private"));
        QCOMPARE(a.syncText(), QString());
        addEntry(other, QStringLiteral("Other"));
        const QStringList before = other.contents();
        // The failure comes before anything is applied: the home keeps its contents and the lock
        // is taken away again.
        const Error error = other.sync();
        QCOMPARE(error.code(), 13);
        QCOMPARE(error.localizedDescription(), QStringLiteral("Failed to open remote metadata file"));
        QCOMPARE(error.failureReason(),
                 QStringLiteral("Your local Sync Key may not match the Sync Key used to create the metadata file"));
        QCOMPARE(other.contents(), before);
        QVERIFY(!QFile::exists(shards(folder()) + QStringLiteral("/keyloft-sync.lock")));
    }

    void damagedChangesetFileIsRefused_data() {
        QTest::addColumn<bool>("cut");
        QTest::newRow("flipped") << false;
        QTest::newRow("cut") << true;
    }

    void damagedChangesetFileIsRefused() {
        QFETCH(bool, cut);
        SyncHome a(testKey('f'), folder()), b(testKey('f'), folder());
        // Brings B up to date first, so that the file damaged below is one it still has to read.
        syncAll(a, b);
        addEntry(a, QStringLiteral("Fragile"));
        QCOMPARE(a.syncText(), QString());
        const QStringList files = folderFiles(folder());
        // The metadata file sorts last, which puts the newest changesets second from the end. This
        // holds for single-digit numbers; as text, 10 would sort before 2.
        const QString last = shards(folder()) + u'/' + files.at(files.size() - 2); // the newest changeset file
        QFile f(last);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        f.close();
        QByteArray bad = good;
        // Either drops the last third of the file or changes the lowest bit of the byte 20 places
        // from the end. The file stays present in both cases, so it is its content that must be
        // refused.
        if (cut)
            bad.chop(bad.size() / 3);
        else
            bad[bad.size() - 20] = char(bad[bad.size() - 20] ^ 1);
        QVERIFY(MVSyncFileSystem::defaultManager().writeFile(last, bad, nullptr));
        const QStringList before = b.contents();
        const Error error = b.sync();
        QCOMPARE(error.code(), 13);
        QCOMPARE(b.contents(), before);
        QVERIFY(!QFile::exists(shards(folder()) + QStringLiteral("/keyloft-sync.lock")));
        // With the good bytes back B catches up completely, which shows that the failed run did
        // not record the changesets as applied.
        QVERIFY(MVSyncFileSystem::defaultManager().writeFile(last, good, nullptr));
        QCOMPARE(b.syncText(), QString());
        expectSame(a, b);
    }

    void fullDiskLeavesTheFolderAsItWas() {
        SyncHome a(testKey('z'), folder()), b(testKey('z'), folder());
        syncAll(a, b);
        addEntry(a, QStringLiteral("Big"));
        const QStringList files = folderFiles(folder());
        // 200 bytes are too few for the upload, so it breaks off partway. Only paths in the sync
        // folder count, and A's own database can still be written.
        FullDisk disk(200, folder());
        const Error error = a.sync(1, 0, &disk);
        QCOMPARE(error.code(), 19);
        QCOMPARE(error.failureReason(), QStringLiteral("Error uploading changes to Local Folder"));
        // The same names as before: neither a partial file nor a new changeset file is left
        // behind.
        QCOMPARE(folderFiles(folder()), files);
        QCOMPARE(b.syncText(), QString()); // the folder still reads
        // The changes are still queued on A, so a run with enough space sends them.
        QCOMPARE(a.syncText(), QString());
        QCOMPARE(b.syncText(), QString());
        expectSame(a, b);
    }

    void killedMidApplyLosesAndDoublesNothing() {
        QTemporaryDir homeDir;
        const QString bPath = homeDir.path() + QStringLiteral("/Keyloft.db");
        SyncHome a(testKey('k'), folder(), false);
        {
            // B lives in a named file so that the child process can open the same database. The
            // block closes it before anyone else does.
            SyncHome b(testKey('k'), folder(), false, bPath);
            syncAll(a, b);
        }
        for (int i = 0; i < 5; ++i)
            addEntry(a, QStringLiteral("Batch %1").arg(i));
        QCOMPARE(a.syncText(), QString());

        QStringList before;
        {
            SyncHome b(testKey('k'), folder(), false, bPath);
            before = b.contents();
        }
        // A second process syncs B and is killed after the first of A's changesets is applied.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Hands over the database path and the folder, joined by a newline. When main() finds this
        // variable it runs the child's sync instead of the tests.
        env.insert(QStringLiteral("KEYLOFT_SYNC_CHILD"), bPath + u'\n' + folder());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        // Only a process ended by a signal reports CrashExit. A child that found nothing to apply
        // would return 3 and be caught here.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        SyncHome b(testKey('k'), folder(), false, bPath);
        QCOMPARE(b.contents(), before); // nothing half-applied
        const QString lock = shards(folder()) + QStringLiteral("/keyloft-sync.lock");
        QVERIFY(QFile::exists(lock)); // the killed run's lock blocks until it is stale
        QCOMPARE(b.sync().code(), 24);
        const time_t old = time(nullptr) - 121;
        struct utimbuf times {
            old, old
        };
        QCOMPARE(utime(QFile::encodeName(lock).constData(), &times), 0);
        // With the lock made older than two minutes, this run deletes it and still fails; the next
        // one gets through.
        QCOMPARE(b.sync().code(), 24);
        QCOMPARE(b.syncText(), QString());
        QCOMPARE(a.syncText(), QString());
        expectSame(a, b);
        // Each of the five entries is there once, so the changeset that was interrupted has been
        // applied again without doubling its rows.
        QCOMPARE(b.value(QStringLiteral("SELECT COUNT(*) FROM entries;")).toInt(), 5);
    }

    void recordsSavedThroughTheRecordsTravel() {
        SyncHome a(testKey('m'), folder()), b(testKey('m'), folder());
        syncAll(a, b);
        // The model classes reach the session and the database through these two global hooks.
        // They are pointed at home A for the saves and reset to null afterwards, before A goes out
        // of scope.
        MVSession::install(&a.session);
        DMSql::setDatabase(a.db.get());
        auto category = DMCategoryPtr::create();
        category->setName(QStringLiteral("Saved by the model"));
        // The category is saved before the entry that refers to it.
        category->save();
        auto entry = DMEntryPtr::create();
        entry->setName(QStringLiteral("Model entry"));
        entry->setCategory(category);
        auto field = DMFieldPtr::create(DMType::typeWithName(QStringLiteral("Password")));
        field->setValue(QStringLiteral("model secret"));
        // The field is not saved by itself: saving the entry has to store it too, as the value
        // read from B at the end confirms.
        entry->addFieldObject(field);
        entry->setEndSessionWhenSaving(true);
        entry->save();
        DMSql::setDatabase(nullptr);
        MVSession::install(nullptr);
        QVERIFY(a.sessionManager->numberOfChangesetsInOutputQ() > 0);
        syncAll(a, b);
        expectSame(a, b);
        QCOMPARE(b.value(QStringLiteral("SELECT value FROM fields WHERE entry_id = ?;"), {entry->key()}).toString(),
                 QStringLiteral("model secret"));
    }

    void cancelLeavesBothSidesAsTheyWere() {
        SyncHome a(testKey('x'), folder()), b(testKey('x'), folder());
        syncAll(a, b);
        for (int i = 0; i < 3; ++i)
            addEntry(a, QStringLiteral("Cancelled %1").arg(i));
        QCOMPARE(a.syncText(), QString());
        // Gives B something of its own in the queue, so the test can tell whether a cancelled run
        // loses or sends it.
        addEntry(b, QStringLiteral("Not sent"));
        const QStringList before = b.contents(), files = folderFiles(folder());
        const int queued = b.sessionManager->numberOfChangesetsInOutputQ();
        // Built by hand instead of through the home's sync helper, because the progress callback
        // needs the transport itself in order to cancel it.
        MVLocalFolderSyncManager transport;
        transport.setDbManager(b.db.get());
        transport.setSessionManager(b.sessionManager);
        transport.setLocalFolderURL(folder());
        transport.setApplyProgress([&](int done, int) {
            if (done == 2)
                transport.cancelSync(); // in the middle of the apply
        });
        // Runs to its end before returning, so the error and both sides can be checked at once.
        transport.startOperation();
        QCOMPARE(transport.lastError().code(), int(MVSessionSyncErrorCanceled));
        // By the time of the cancel two steps of the apply had been reported, and their rows must
        // be gone again.
        QCOMPARE(b.contents(), before);
        QCOMPARE(folderFiles(folder()), files);
        QCOMPARE(b.sessionManager->numberOfChangesetsInOutputQ(), queued);
        // The same changes go through in an ordinary run, so the cancel left no mark that would
        // make them count as applied.
        QCOMPARE(b.syncText(), QString());
        QCOMPARE(a.syncText(), QString());
        expectSame(a, b);
    }

    void replacingAFileGoesThroughATempSibling() {
        SyncHome a(testKey('t'), folder(), false);
        QCOMPARE(a.syncText(), QString());
        // A changeset file of the next number left by a run that failed before its metadata.
        const QString next = shards(folder()) + QStringLiteral("/keyloft-changesets-2.db");
        // The first sync wrote number 1, so the next upload uses this very name and finds it
        // taken. The leftover .temp file beside it is in the way as well.
        QVERIFY(MVSyncFileSystem::defaultManager().writeFile(next, "stale", nullptr));
        QVERIFY(MVSyncFileSystem::defaultManager().writeFile(next + QStringLiteral(".temp"), "older", nullptr));
        addEntry(a, QStringLiteral("Replacing"));
        QCOMPARE(a.syncText(), QString());
        QVERIFY(!QFile::exists(next + QStringLiteral(".temp")));
        // A new home has to read everything from the folder, so it would fail on leftover bytes in
        // the second changeset file.
        SyncHome b(testKey('t'), folder(), false);
        QCOMPARE(b.syncText(), QString());
        expectSame(a, b);
    }
};

// The child of killedMidApplyLosesAndDoublesNothing: syncs the home named in the environment
// and kills itself inside the apply.
static int runKilledChild(const QString& arguments) {
    // The order matches the parent's: first the database path, then the folder. The key must also
    // be the one the parent uses, 'k'.
    const QStringList parts = arguments.split(u'\n');
    SyncHome b(testKey('k'), parts.value(1), false, parts.value(0));
    MVLocalFolderSyncManager transport;
    transport.setDbManager(b.db.get());
    transport.setSessionManager(b.sessionManager);
    transport.setLocalFolderURL(parts.value(1));
    // SIGKILL cannot be caught, so no destructor, rollback or lock removal runs in this process.
    // The parent finds exactly what was on disk at that moment.
    transport.setApplyProgress([](int done, int) {
        if (done == 1)
            ::kill(::getpid(), SIGKILL);
    });
    transport.startOperation();
    return 3; // not reached when there was something to apply
}

int main(int argc, char** argv) {
    TestSupport::isolate();
    QCoreApplication app(argc, argv);
    // Looked up before the test runner starts, so that a child does the one sync and does not run
    // the tests again.
    const QString child = qEnvironmentVariable("KEYLOFT_SYNC_CHILD");
    if (!child.isEmpty())
        return runKilledChild(child);
    QTEST_SET_MAIN_SOURCE_PATH
    return TestSupport::exec<TestSync>(argc, argv);
}
#include "tst_sync.moc"
