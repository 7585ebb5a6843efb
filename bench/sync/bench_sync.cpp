// Local-folder sync of two copies of a database of 100,000 entries with 6 fields each:
// the first full sync (the whole database into an empty folder and into an empty second
// home, and back), one sync both ways when the copies differ in 1,000 entries, and what
// the session recording adds to a save.
#include "support/SyncHome.h"

#include <QCoreApplication>
#include <QDirIterator>

#include <benchmark/benchmark.h>

namespace {
// KEYLOFT_BENCH_ENTRIES sets another size (for quick runs while profiling).
const int kEntries =
    qEnvironmentVariableIsSet("KEYLOFT_BENCH_ENTRIES") ? qEnvironmentVariableIntValue("KEYLOFT_BENCH_ENTRIES") : 100000;
const QByteArray kKey(32, 'b');

// Adds up the file lengths through all subfolders, not the disk blocks used. Hidden files are left
// out because the filter lacks QDir::Hidden; an empty folder gives 0.
qint64 folderBytes(const QString& folder) {
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Builds everything in SQL within one transaction: 20 categories, kEntries entries and six fields
// for each, so 600,000 fields at the default size. The types are numbered from 0 and joined with j
// < 6, so the database must hold at least six types for that count to come out. All entries go
// into the category with the lowest id, and every fiftieth is a favourite.
void fill(SyncHome& home) {
    Error error;
    const bool ok = home.db->execute(
        QStringLiteral(
            "BEGIN;"
            "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 20) "
            "INSERT INTO categories (id, name) SELECT lower(hex(randomblob(16))), 'Category ' || i FROM c;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO entries (id, type, name, category_id, is_favorite, created_at, updated_at) "
            "SELECT lower(hex(randomblob(16))), 0, 'Entry ' || i, (SELECT id FROM categories ORDER BY id LIMIT 1), i % "
            "50 = 0, "
            "'2026-01-01 00:00:00', '2026-01-01 00:00:00' FROM n;"
            "WITH t(id, j) AS (SELECT id, row_number() OVER (ORDER BY id) - 1 FROM types) "
            "INSERT INTO fields (id, entry_id, type_id, value, idx, created_at, updated_at) "
            "SELECT lower(hex(randomblob(16))), e.id, t.id, lower(hex(randomblob(8))), t.j, e.created_at, e.updated_at "
            "FROM entries e JOIN t ON t.j < 6;"
            "COMMIT;")
            .arg(kEntries),
        &error);
    if (!ok)
        qFatal("cannot fill the database: %s", qPrintable(error.toString()));
    // Closes the session over the bulk insert, so that later edits fall into sessions of their
    // own.
    home.session.endSession();
}

// Edits `count` entries from `offset` on (name and one field), one save each.
void edit(SyncHome& home, int offset, int count, const QString& stamp) {
    // The ids are collected before the first update, so the edits cannot disturb a running query.
    // Names sort as text, and the added " edited" starts with a space, which sorts below the
    // digits: "Entry 1 edited" stays ahead of "Entry 10". Offsets therefore keep meaning the same
    // entries from round to round.
    const QStringList ids = [&] {
        QStringList out;
        for (const SqlRow& row : home.db->rowsFor(
                 QStringLiteral("SELECT id FROM entries ORDER BY name LIMIT ? OFFSET ?;"), {count, offset}))
            out << row.value(QStringLiteral("id")).toString();
        return out;
    }();
    for (const QString& id : ids) {
        home.db->execute(
            QStringLiteral(
                "BEGIN; UPDATE entries SET name = name || ' edited', updated_at = ? WHERE id = ?; "
                "UPDATE fields SET value = 'changed', updated_at = ? WHERE entry_id = ? AND idx = 0; COMMIT;"),
            {stamp, id, stamp, id});
        home.session.endSession();
    }
}

// Two homes with the same key share one sync folder. Only the first is filled, so whatever the
// second holds came through the folder. The folder is declared first and thus destroyed last,
// after both homes.
struct Pair {
    QTemporaryDir folder;
    std::unique_ptr<SyncHome> a, b;
    Pair() {
        a = std::make_unique<SyncHome>(kKey, folder.path());
        b = std::make_unique<SyncHome>(kKey, folder.path());
        fill(*a);
    }
    // Ends the whole process on an error, so a failed sync never yields a time.
    void check(const Error& error) {
        if (error)
            qFatal("sync failed: %s", qPrintable(error.toString()));
    }
};

void BM_FirstFullSync(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Pair pair;
        state.ResumeTiming();
        // The first home writes its data out, the second takes it in, and the third sync lets the
        // first home take up whatever the second has left in the folder.
        pair.check(pair.a->sync());
        pair.check(pair.b->sync());
        pair.check(pair.a->sync());
        state.PauseTiming();
        state.counters["folder_bytes"] = double(folderBytes(pair.folder.path()));
        // Guards against a quick but incomplete sync: at 100,000 entries the second home must hold
        // 600,000 fields.
        if (pair.b->value(QStringLiteral("SELECT COUNT(*) FROM fields;")).toInt() != 6 * kEntries)
            qFatal("the second home lacks fields");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFullSync)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SyncBothWaysOnePercent(benchmark::State& state) {
    Pair pair;
    // Brings both homes level outside the loop, so that the timed syncs carry only the edits of
    // their round.
    pair.check(pair.a->sync());
    pair.check(pair.b->sync());
    pair.check(pair.a->sync());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the round into the seconds, so round 2 ends in "02"; the remainder keeps them below
        // 60. The stamp is later than the one fill gives, so edited rows look newer.
        const QString stamp = QStringLiteral("2026-06-01 00:00:%1").arg(round % 60, 2, 10, QLatin1Char('0'));
        // The two ranges never overlap: in round 1 the first home edits offsets 1000 to 1499 and
        // the second 1500 to 1999. No entry is changed on both sides, and each round uses entries
        // untouched so far.
        edit(*pair.a, 1000 * round, 500, stamp);
        edit(*pair.b, 1000 * round + 500, 500, stamp);
        const qint64 before = folderBytes(pair.folder.path());
        state.ResumeTiming();
        pair.check(pair.a->sync());
        pair.check(pair.b->sync());
        pair.check(pair.a->sync());
        state.PauseTiming();
        // Net growth of the folder in this round; a file removed during the syncs would lower it.
        // The counter is overwritten each time, so the last round is the one reported.
        state.counters["bytes_crossing"] = double(folderBytes(pair.folder.path()) - before);
        ++round;
        state.ResumeTiming();
    }
}
// Three rounds reach up to offset 2999, so a smaller KEYLOFT_BENCH_ENTRIES needs at least 3000
// entries for full rounds.
BENCHMARK(BM_SyncBothWaysOnePercent)->Unit(benchmark::kMillisecond)->Iterations(3);

// One save of an entry (its name and one field, in a transaction) with the session ended
// after it, with recording (a sync key) and without.
void BM_SaveWithSessionEnd(benchmark::State& state) {
    QTemporaryDir folder;
    SyncHome home(state.range(0) ? kKey : QByteArray(), folder.path());
    fill(home);
    const QString id = home.value(QStringLiteral("SELECT id FROM entries LIMIT 1;")).toString();
    // Makes the name and value differ on every save, so that each update is a real change to the
    // same entry.
    int i = 0;
    for (auto _ : state) {
        home.db->execute(QStringLiteral("BEGIN; UPDATE entries SET name = ? WHERE id = ?; "
                                        "UPDATE fields SET value = ? WHERE entry_id = ? AND idx = 0; COMMIT;"),
                         {QStringLiteral("Entry %1").arg(i), id, QStringLiteral("value %1").arg(i), id});
        home.session.endSession();
        ++i;
    }
}
BENCHMARK(BM_SaveWithSessionEnd)->Arg(0)->Arg(1)->ArgName("recording")->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
