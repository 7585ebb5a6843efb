// Export of the whole database, own CSV (Keyloft flavour) and plain text, at 10,000 and
// 100,000 entries of six fields each. Each run reports entries/s; the time of the 100,000
// run over the 10,000 one shows whether the export stays linear (at most 11).
#include "BenchDatabase.h"
#include "export/OLCSVExportOperation.h"
#include "export/OLPlainTextExportOperation.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace {
// Seconds per run, by format and size, for the linearity ratio.
std::map<std::pair<int, int>, double>& times() {
    static std::map<std::pair<int, int>, double> all;
    return all;
}

template <class Operation> void exportDatabase(benchmark::State& state, int format) {
    const int entries = int(state.range(0));
    bench::Database database(entries);
    const QString path = database.dir.filePath(QStringLiteral("export.txt"));
    double seconds = 0;
    for (auto _ : state) {
        QFile::remove(path);
        Operation operation{QUrl::fromLocalFile(path)};
        if constexpr (std::is_same_v<Operation, OLCSVExportOperation>)
            operation.setOrlithCSV(true);
        const auto start = std::chrono::steady_clock::now();
        operation.main();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (!QFileInfo::exists(path))
            state.SkipWithError("no export file");
    }
    times()[{format, entries}] = seconds;
    state.counters["entries/s"] =
        benchmark::Counter(double(entries) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MiB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    // The size of the database file itself, per entry (records, key indexes, search index).
    state.counters["db_bytes/entry"] =
        double(QFileInfo(database.dir.filePath(QStringLiteral("orlith.db"))).size()) / double(entries);
    if (entries == 100000 && times().count({format, 10000}))
        state.counters["x_of_10000"] = seconds / times()[{format, 10000}];
}

void exportCSV(benchmark::State& state) {
    exportDatabase<OLCSVExportOperation>(state, 0);
}
void exportPlainText(benchmark::State& state) {
    exportDatabase<OLPlainTextExportOperation>(state, 1);
}
} // namespace

BENCHMARK(exportCSV)->Name("export")->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(exportPlainText)
    ->Name("export_text")
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
