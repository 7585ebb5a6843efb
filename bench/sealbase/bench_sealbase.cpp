// Cost of the sealing VFS: the same SQLite work through the encrypting VFS and through
// plain SQLite, then the encrypted/plain ratios; and the open time at 256000 iterations.

#include "platform/sealbase/SealbaseFileHeader.h"
#include "platform/sealbase/SealbaseFiles.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/sealbase/SealbaseMemory.h"
#include "platform/sealbase/SealbaseVfs.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {
// The keys in fill are i * 7919 % Rows, so Rows must share no factor with 7919 or the primary key
// would see duplicates. The product also has to fit an int: at 10000 rows it peaks at 9999 * 7919
// = 79,182,081.
constexpr int Rows = 10000;
constexpr int ValueSize = 300;
const QString Password = QStringLiteral("benchmark password");

// Built on first use and removed with its contents at normal exit. Every database of the run lies
// in this one folder, so two benchmarks that must not disturb each other need different file
// names.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

struct Database {
    sqlite3* db = nullptr;
    SecureBytes key;
};

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
}

// Opens `path` sealed (creating its header when new) or plain, with the same settings.
sqlite3* openDatabase(const QString& path, bool sealed, const SecureBytes& key, bool create) {
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sealed) {
        SealbaseVfs::KeyScope scope(key);
        // Without SQLITE_OPEN_CREATE the file has to exist already, which is why freshFile writes
        // the sealed header first. The plain branch lets SQLite create its file.
        sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, SealbaseVfs::name());
        if (create) {
            // Reserved bytes per page belong to the page layout, so they are asked for before the
            // first page is written, and only for a new database. SQLite writes the earlier value
            // back through the pointer, hence a variable of its own.
            int reserve = SealbaseFileHeader::ReserveBytes;
            sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
        }
    } else {
        sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    // The page size takes effect only while the database is still empty, so this precedes CREATE
    // TABLE. FULL with a DELETE journal makes both sides pay for the same flushes and journal
    // files.
    exec(db, "PRAGMA page_size = 4096; PRAGMA temp_store = MEMORY; PRAGMA synchronous = FULL;"
             " PRAGMA secure_delete = ON; PRAGMA journal_mode = DELETE;");
    return db;
}

// A key for sealed files, derived once (the derivation is measured on its own).
struct SealedSetup {
    SealbaseFileHeader header = [] {
        SealbaseFileHeader made;
        SealbaseFileHeader::createNew(1000, &made);
        return made;
    }();
    // Members are initialised in declaration order and this one reads header, so it has to stay
    // below it.
    SecureBytes key = header.deriveKey(SecureBytes::fromString(Password));
};

// One header and one key serve all sealed files of the run. Plain runs pass the key along too, and
// openDatabase ignores it for them.
SealedSetup& sealedSetup() {
    static SealedSetup setup;
    return setup;
}

// An earlier file of the same name goes first, since CREATE TABLE in fill would fail on a filled
// one. On return a sealed file holds just its header, and a plain one does not exist yet.
QString freshFile(const QString& name, bool sealed) {
    const QString path = folder().filePath(name);
    QFile::remove(path);
    if (sealed)
        SealbaseFiles::createFile(path, sealedSetup().header.serialize(sealedSetup().key));
    return path;
}

void fill(sqlite3* db) {
    exec(db, "CREATE TABLE items (key TEXT PRIMARY KEY, value BLOB)");
    // One transaction around all rows means one commit with its flushes; without it each insert
    // would commit by itself and disk flushing would swamp the cost being compared.
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO items VALUES (?, ?)", -1, &st, nullptr);
    QByteArray value(ValueSize, 'v');
    for (int i = 0; i < Rows; ++i) {
        // Spreads the inserts over the key index instead of appending in order: i = 1 gives
        // "00007919", i = 2 gives 15838 % 10000, so "00005838". Each key from 0 to Rows - 1 occurs
        // once, which PointQuery relies on.
        const QByteArray key = QByteArray::number(i * 7919 % Rows).rightJustified(8, '0');
        // Changes one byte per row so that values differ while the length stays fixed: row 300
        // puts 'o' (300 % 26 = 14) at index 0.
        value[i % ValueSize] = static_cast<char>('a' + i % 26);
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once. The key dies at the end of this
        // pass and the value buffer is changed in the next one.
        sqlite3_bind_text(st, 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 2, value.constData(), ValueSize, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    // The statement must be finalized before the caller's sqlite3_close, which refuses to close a
    // connection that still has one.
    sqlite3_finalize(st);
    exec(db, "COMMIT");
}

// Each kind is filled once per process and then shared by Scan and PointQuery. Both call this
// ahead of their loops, so the filling is never part of their time.
QString filledFile(bool sealed) {
    static QMap<bool, QString> made;
    if (!made.contains(sealed)) {
        const QString path =
            freshFile(sealed ? QStringLiteral("scan-sealed.db") : QStringLiteral("scan-plain.db"), sealed);
        sqlite3* db = openDatabase(path, sealed, sealedSetup().key, true);
        fill(db);
        sqlite3_close(db);
        made.insert(sealed, path);
    }
    return made.value(sealed);
}

void Insert(benchmark::State& state) {
    const bool sealed = state.range(0) != 0;
    for (auto _ : state) {
        // Removing the old file and writing the header stay out of the measurement; opening,
        // creating the table, filling and closing are in it.
        state.PauseTiming();
        const QString path = freshFile(QStringLiteral("insert.db"), sealed);
        state.ResumeTiming();
        sqlite3* db = openDatabase(path, sealed, sealedSetup().key, true);
        fill(db);
        sqlite3_close(db);
    }
}

void Scan(benchmark::State& state) {
    const bool sealed = state.range(0) != 0;
    const QString path = filledFile(sealed);
    for (auto _ : state) {
        // A new connection per iteration starts with an empty SQLite page cache, so the pages pass
        // through the VFS again each time.
        sqlite3* db = openDatabase(path, sealed, sealedSetup().key, false);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, value FROM items", -1, &st, nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            bytes += sqlite3_column_bytes(st, 1);
        sqlite3_finalize(st);
        sqlite3_close(db);
        // Keeps the compiler from dropping the sum, which comes to 10000 * 300 = 3,000,000 bytes
        // per pass.
        benchmark::DoNotOptimize(bytes);
    }
}

void PointQuery(benchmark::State& state) {
    const bool sealed = state.range(0) != 0;
    const QString path = filledFile(sealed);
    for (auto _ : state) {
        sqlite3* db = openDatabase(path, sealed, sealedSetup().key, false);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM items WHERE key = ?", -1, &st, nullptr);
        qint64 bytes = 0;
        for (int i = 0; i < Rows; ++i) {
            // Padded to eight digits exactly as in fill, so 42 looks for "00000042" and finds it.
            // Each lookup goes through the index of the text primary key and then to the row.
            const QByteArray key = QByteArray::number(i).rightJustified(8, '0');
            sqlite3_bind_text(st, 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                bytes += sqlite3_column_bytes(st, 0);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(bytes);
    }
}

void OpenAtDefaultIterations(benchmark::State& state) {
    const QString path = folder().filePath(QStringLiteral("open.db"));
    // The library may call this function more than once, so the database is made only the first
    // time. The maker is destroyed at the end of the block, before the timed opens begin.
    if (!QFile::exists(path)) {
        SealbaseManager maker(path);
        maker.createKeyloftDatabaseWithPassword(Password);
    }
    for (auto _ : state) {
        SealbaseManager db(path);
        if (!db.openKeyloftDatabaseWithPassword(Password))
            state.SkipWithError("open failed");
        db.reallyCloseDatabase();
    }
}

// The argument is 0 for plain and 1 for sealed and becomes part of the run name, such as
// "Insert/1". The ratios in main look the times up by these names.
BENCHMARK(Insert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Scan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PointQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAtDefaultIterations)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints the usual table and remembers the real time per run name: the median when the
// runs are repeated (--benchmark_repetitions, steadier on a busy machine), else the mean.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Of the aggregates only the median is kept. Its run_name lacks the aggregate's
            // suffix, so it is filed under the same name as the single runs.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
    double timeOf(const std::string& name) const {
        const auto median = medians.find(name);
        if (median != medians.end())
            return median->second;
        const auto mean = times.find(name);
        // Zero stands for a benchmark that gave no time, for instance because a filter left it
        // out; main then prints no ratio for it.
        return mean != times.end() ? mean->second : 0;
    }

private:
    std::map<std::string, double> times;
    std::map<std::string, double> medians;
};
} // namespace

int main(int argc, char** argv) {
    SealbaseMemory::install(); // both sides on the allocator the application uses
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nencrypted/plain ratios (aim: at most 1.5)\n");
    for (const char* name : {"Insert", "Scan", "PointQuery"}) {
        const std::string base(name);
        // Both times are in milliseconds, so the unit cancels out: 40 plain and 50 sealed print
        // 1.25. The aim is only printed, and the exit code stays 0 above it.
        const double plain = reporter.timeOf(base + "/0");
        const double sealed = reporter.timeOf(base + "/1");
        if (plain > 0 && sealed > 0)
            std::printf("  %-11s %.2f\n", name, sealed / plain);
    }
    benchmark::Shutdown();
    return 0;
}
