// Reading and importing a Keyloft CSV file of 10,000 entries with 6 label columns
// (about 1.1 MB): the processor pass alone, and the whole import into an encrypted database.
// import/10000 and import/100000 report rows/s of the whole import into a new database and
// the growth of the process's peak resident memory over the import (flat: it does not grow
// with the number of rows).
#include "import/CSVFileRowCounter.h"
#include "platform/datamodel/DMSql.h"
#include "import/ImportOperation.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/sealbase/SealbaseManager.h"
#include "BenchDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {
// Generates a CSV file and times two things on it: counting its rows, and importing it into a new
// encrypted database. Both import benchmarks create the database, register it with DMSql, run the
// operation in the calling thread and read the outcome from a delegate. One keeps the setup out of
// the time by pausing the timer, the other by measuring the import itself, which also lets it
// compare memory before and after.
constexpr int kRows = 10000;

// The text is built whole in memory and written in one go. The file is closed when the function
// returns, so the caller gets the path of a complete file.
QString writeInput(const QTemporaryDir& dir, int rows = kRows) {
    QByteArray text("Entry,\"Entry Icon\",Category,\"Category Icon\",Favorite,Login,Password,Web Site,Notes,PIN,"
                    "\"Security Answer\",Note Entry\n");
    // The rows exercise the CSV quoting: a comma and a doubled quote in the password, and a line
    // break in the notes, so each row takes two lines of the file. Row 7 is in Category 7, is a
    // favorite (7 % 7 = 0) and has the password p,w"7.
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral("Entry %1,,Category %2,,%3,user%1@example.com,\"p,w\"\"%1\",https://site%1.example,"
                               "\"line one\nline two\",%1,a|b|c,\n")
                    .arg(i)
                    .arg(i % 20)
                    .arg(i % 7 == 0 ? 1 : 0)
                    .toUtf8();
    const QString path = dir.filePath(QStringLiteral("input.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write the input");
    return path;
}

void BM_CountRows(benchmark::State& state) {
    QTemporaryDir dir;
    const QUrl url = QUrl::fromLocalFile(writeInput(dir));
    for (auto _ : state) {
        CSVFileRowCounter counter(url);
        counter.process();
        // Right only if the header is left out and the line breaks within quotes do not count as
        // row ends; a count of lines would give 20,001.
        if (counter.rowCount() != kRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * QFileInfo(url.toLocalFile()).size());
}
BENCHMARK(BM_CountRows)->Unit(benchmark::kMillisecond);

// Keeps the outcome of one import for a look after main() returns: `completed` stays false unless
// the operation reports its end, and `error` holds the last error reported.
class CountingDelegate : public ImportOperationDelegate {
public:
    void importEncounteredError(const Error& e) override { error = e; }
    void importCompleted() override { completed = true; }
    Error error;
    bool completed = false;
};

void BM_ImportKeyloftCSV(benchmark::State& state) {
    QTemporaryDir dir;
    const QUrl url = QUrl::fromLocalFile(writeInput(dir));
    for (auto _ : state) {
        // Each pass gets a new database, so no rows of an earlier pass are there; making it is not
        // timed.
        state.PauseTiming();
        QTemporaryDir dbDir;
        SealbaseManager db(dbDir.filePath(QStringLiteral("orlith.db")));
        db.setKdfIterations(1000);
        OrlithSchemaManager schema(&db);
        // Only the schema is made here, whereas importRows also installs the initial data.
        if (!db.createKeyloftDatabaseWithPassword(QStringLiteral("bench")) ||
            !schema.migrate(OrlithSchemaManager::CurrentSchemaVersion))
            qFatal("cannot prepare the database");
        // The operation is not handed `db`, so the connection has to be registered before main()
        // runs.
        DMSql::setDatabase(&db);
        CountingDelegate delegate;
        ImportOperation operation(url, nullptr);
        operation.setDelegate(&delegate);
        state.ResumeTiming();
        operation.main(); // without an event loop the delegate hears at once
        state.PauseTiming();
        if (!delegate.completed)
            state.SkipWithError(qPrintable(delegate.error.toString()));
        // `db` is a local of the loop body, so DMSql must not point to it once the pass ends.
        DMSql::setDatabase(nullptr);
        db.reallyCloseDatabase();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ImportKeyloftCSV)->Unit(benchmark::kMillisecond)->Iterations(3);

// Manual timing, so only the time given to SetIterationTime counts, and setup and closing need no
// pauses.
void importRows(benchmark::State& state) {
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QUrl url = QUrl::fromLocalFile(writeInput(dir, rows));
    double grown = 0;
    for (auto _ : state) {
        QTemporaryDir dbDir;
        SealbaseManager db(dbDir.filePath(QStringLiteral("orlith.db")));
        db.setKdfIterations(1000);
        OrlithSchemaManager schema(&db);
        if (!db.createKeyloftDatabaseWithPassword(QStringLiteral("bench")) ||
            !schema.migrate(OrlithSchemaManager::CurrentSchemaVersion) || !schema.installInitialData())
            qFatal("cannot prepare the database");
        DMSql::setDatabase(&db);
        CountingDelegate delegate;
        ImportOperation operation(url, nullptr);
        operation.setDelegate(&delegate);
        // The order matters: the reset drops the peaks of writing the input and of making the
        // database, then the present size is taken as the base. With 120 MiB before and a peak of
        // 128 MiB, the growth is 8 MiB.
        bench::resetPeakMemory();
        const double before = bench::residentMemoryMiB();
        const auto start = std::chrono::steady_clock::now();
        operation.main();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        grown = bench::peakMemoryMiB() - before;
        // The count goes through DMSql and so comes before the connection is taken away; it
        // catches an import that reports its end but stored another number of entries.
        if (!delegate.completed || DMSql::count(QStringLiteral("SELECT count(*) FROM entries;")) != rows)
            state.SkipWithError(qPrintable(delegate.error.toString()));
        DMSql::setDatabase(nullptr);
        db.reallyCloseDatabase();
    }
    // As a rate, the total is divided by the measured time: 100,000 rows in 4 s give 25,000
    // rows/s.
    state.counters["rows/s"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MiB_growth"] = grown;
}
// One pass for each size; the argument reaches the function as state.range(0) and is added to the
// name, as in "import/10000".
BENCHMARK(importRows)
    ->Name("import")
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace

// This main() makes no QCoreApplication, so no event loop runs, which is what lets the delegate be
// called before operation.main() returns.
BENCHMARK_MAIN();
