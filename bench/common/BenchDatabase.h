// A database of `entries` entries of six fields each (login, password, web site, notes,
// PIN, security answer) in 20 categories, made in a few statements so that the benchmarks
// time their own work only. Names and values are built from sixteen words, five of which
// hold "qua": about half the entries match "q", "qu" and "qua", and "quartz" a fifth.
#pragma once

#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace bench {

// Builds an encrypted database in a temporary directory and fills it by SQL, and reads the memory
// use of the process. The constructor makes the file, its schema and the initial data, hands the
// connection to DMSql and calls fill(), which can also be called alone on a database that is
// already open. fill() puts the words and labels into temporary tables, derives names and values
// from row numbers, and drops the tables before it commits. The memory functions are used in a
// fixed order: reset the peak, do the work, read the peak.
inline const char* const kWords = "('quality'),('aquarium'),('square'),('quartz'),('equation'),('banana'),('orange'),"
                                  "('river'),('mountain'),('silver'),('forest'),('planet'),('garden'),('window'),"
                                  "('pocket'),('castle')";

// Members are destroyed in reverse order, so `db` goes before `dir` removes the directory that
// holds its file.
struct Database {
    QTemporaryDir dir;
    std::unique_ptr<SealbaseManager> db;

    explicit Database(int entries) {
        db = std::make_unique<SealbaseManager>(dir.filePath(QStringLiteral("orlith.db")));
        // Set before the database is created, because the key is derived at creation; a low count
        // keeps the setup short.
        db->setKdfIterations(1000);
        OrlithSchemaManager schema(db.get());
        // The && chain keeps the order: the file, then the tables, then the rows that need those
        // tables.
        if (!db->createKeyloftDatabaseWithPassword(QStringLiteral("bench")) ||
            !schema.migrate(OrlithSchemaManager::CurrentSchemaVersion) || !schema.installInitialData())
            qFatal("cannot prepare the database");
        DMSql::setDatabase(db.get());
        fill(*db, entries);
    }
    ~Database() {
        // DMSql lets go of the connection before it is closed, so that it does not keep a pointer
        // to a closed database.
        DMSql::setDatabase(nullptr);
        db->reallyCloseDatabase();
    }

    // Adds the entries, their categories and labels to an open database.
    static void fill(SealbaseManager& db, int entries) {
        // A failed statement ends the process, so each later step can rely on the rows of the one
        // before it.
        const auto run = [&db](const QString& sql, const QVariantList& params = {}) {
            Error error;
            if (!db.execute(sql, params, &error))
                qFatal("cannot fill the database: %s", qPrintable(error.toString()));
        };
        // The database may hold entries already; the check at the end compares with this count
        // plus the new ones.
        const qint64 before = db.scalar(QStringLiteral("SELECT count(*) FROM entries;")).toLongLong();
        db.beginTransaction();
        // The rowids of `words` run from 1 to 16; less one they become the keys 0 to 15 of `word`,
        // which a remainder of 16 can look up directly.
        run(QStringLiteral("CREATE TEMP TABLE words (w TEXT); INSERT INTO words VALUES %1; "
                           "CREATE TEMP TABLE word (i INTEGER PRIMARY KEY, w TEXT); "
                           "INSERT INTO word (i, w) SELECT rowid - 1, w FROM words;")
                .arg(QLatin1String(kWords)));
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                           "INSERT INTO categories (id, name) SELECT lower(hex(randomblob(16))), 'Category ' || i "
                           "FROM n;"));
        // Row 35 shows the rule: 35 % 16 = 3 gives "Quartz", 35 / 16 = 2 gives "square", so the
        // name is "Quartz square 35", in Category 16 (35 % 20 + 1), and no favorite as 35 is no
        // multiple of 50. The number at the end keeps the names of one fill apart. `entries` must
        // be at least 1, since the recursion starts with row 0 whatever the limit.
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                           "INSERT INTO entries (id, type, name, category_id, is_favorite) "
                           "SELECT lower(hex(randomblob(16))), 0, "
                           "initcap.w || ' ' || (SELECT w FROM word WHERE i = (n.i / 16) % 16) || ' ' || n.i, "
                           "(SELECT id FROM categories WHERE name = 'Category ' || (n.i % 20 + 1)), n.i % 50 = 0 "
                           "FROM n JOIN (SELECT i, upper(substr(w, 1, 1)) || substr(w, 2) AS w FROM word) initcap "
                           "ON initcap.i = n.i % 16;")
                .arg(entries));
        // The order matters: a label's position is its `idx`, and picks the expression in `values`
        // and the row in the `label` table.
        const QString labels[] = {QStringLiteral("Login"),    QStringLiteral("Password"),
                                  QStringLiteral("Web Site"), QStringLiteral("Notes"),
                                  QStringLiteral("PIN"),      QStringLiteral("Security Answer")};
        const QString values[] = {
            QStringLiteral("'user' || e.rowid || '@' || (SELECT w FROM word WHERE i = (e.rowid / 7) % 16) || "
                           "'.example'"),
            QStringLiteral("lower(hex(randomblob(6)))"),
            QStringLiteral("'https://www.' || (SELECT w FROM word WHERE i = (e.rowid / 3) % 16) || '.example/'"),
            QStringLiteral("(SELECT w FROM word WHERE i = (e.rowid / 5) % 16) || ' and ' || "
                           "(SELECT w FROM word WHERE i = (e.rowid / 11) % 16)"),
            QStringLiteral("abs(random()) % 10000"),
            QStringLiteral("(SELECT w FROM word WHERE i = (e.rowid / 13) % 16)")};
        // An entry's fields lie together, as the editor and the importers write them.
        QStringList cases;
        for (int idx = 0; idx < 6; ++idx) {
            // Adds the label only if no type has that name, so labels that are there already are
            // used again. Both places read the one bound value through ?1.
            run(QStringLiteral("INSERT INTO types (id, name) SELECT lower(hex(randomblob(16))), ?1 "
                               "WHERE NOT EXISTS (SELECT 1 FROM types WHERE name = ?1);"),
                {labels[idx]});
            // The expression goes in last, so arg() does not search it for place markers.
            cases << QStringLiteral("WHEN %1 THEN %2").arg(idx).arg(values[idx]);
        }
        // Ties each position from 0 to 5 to the id of its label, so that the insert below needs no
        // lookup by name for each field.
        run(QStringLiteral("CREATE TEMP TABLE label (idx INTEGER PRIMARY KEY, id TEXT); "
                           "INSERT INTO label SELECT 0, (SELECT id FROM types WHERE name = 'Login') UNION ALL "
                           "SELECT 1, (SELECT id FROM types WHERE name = 'Password') UNION ALL "
                           "SELECT 2, (SELECT id FROM types WHERE name = 'Web Site') UNION ALL "
                           "SELECT 3, (SELECT id FROM types WHERE name = 'Notes') UNION ALL "
                           "SELECT 4, (SELECT id FROM types WHERE name = 'PIN') UNION ALL "
                           "SELECT 5, (SELECT id FROM types WHERE name = 'Security Answer');"));
        // The join has no condition, so each new entry meets all six labels. The bound value
        // leaves out older entries: with 500 rows before and 100,000 added, the highest rowid is
        // 100,500 and only rows above 500 get fields.
        run(QStringLiteral("INSERT INTO fields (id, entry_id, type_id, value, idx) "
                           "SELECT lower(hex(randomblob(16))), e.id, l.id, CASE l.idx %1 END, l.idx "
                           "FROM entries e JOIN label l WHERE e.rowid > ? ORDER BY e.rowid, l.idx;")
                .arg(cases.join(u' ')),
            {db.scalar(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM entries;")).toLongLong() - entries});
        // Temporary tables last as long as the connection; left in place, they would make the
        // CREATE statements of another fill() fail.
        run(QStringLiteral("DROP TABLE temp.label;"));
        run(QStringLiteral("DROP TABLE temp.words; DROP TABLE temp.word;"));
        db.commitTransaction();
        if (db.scalar(QStringLiteral("SELECT count(*) FROM entries;")).toLongLong() != before + entries)
            qFatal("the database lacks entries");
    }
};

// The peak resident memory of the process, in MiB, since the last resetPeakMemory().
inline double peakMemoryMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    // A system without /proc gives 0, not an error.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line holds a tag, blanks, a number and "kB": after the six characters of the tag are
    // cut, "204800 kB" gives 204800 / 1024 = 200 MiB.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
// Reads the memory resident now, where peakMemoryMiB() gives the highest value; the difference of
// the two shows what a piece of work needed on top.
inline double residentMemoryMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
// Writing 5 to clear_refs makes Linux set the peak back to the present resident size. If the file
// cannot be opened the old peak stays, and later readings include earlier work.
inline void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace bench
