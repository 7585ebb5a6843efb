// Search as you type in the main window at 100,000 entries of six fields each: one keystroke
// makes the field's text ("q", "qu", "qua", "quartz"); the time runs from the edit to the
// first rows shown in the list (query, records, sort, model), as the window's background
// search gives them. Each run also reports the time until all rows are shown, their number,
// whether they are the synchronous search's rows in its order, and the time to the first rows
// of the window's first search (which sorts the order of all entries once).
//
// `bench_keystroke --memory` instead prints the resident memory of a process that opens a
// database of 100,000 entries, shows the main window's lists and makes a 1-letter search (the
// database is made by a child process, so that its making leaves nothing in this one), and
// `bench_keystroke --fill <database file> <password>` adds the 100,000 entries to a database
// the application made.
#include "BenchDatabase.h"
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMSql.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/MainWindowSearch.h"
#include "controls/OLTableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {
constexpr int kEntries = 100000;

bench::Database& database() {
    static bench::Database big(kEntries);
    return big;
}

struct Window {
    EditWindowContent content;
    Window() {
        content.contentView()->resize(1000, 700);
        content.contentView()->show();
        content.reloadData();
        content.selectCategoryRow(CategoryListRows::Favorites);
        content.contentView()->activateWindow();
        content.searchField()->setFocus(); // as the user types there
        QApplication::processEvents();
    }
    // The user's edit that makes the field's text `text`; answers when the first rows and
    // all rows were shown, in ms.
    std::pair<double, double> type(const QString& text) {
        MainWindowSearch* search = content.search();
        QElapsedTimer clock;
        double first = -1;
        double all = -1;
        QEventLoop loop;
        const auto a = QObject::connect(search, &MainWindowSearch::firstRowsShown, [&]() {
            if (first < 0) {
                content.entriesView()->viewport()->repaint();
                first = double(clock.nsecsElapsed()) / 1e6;
            }
        });
        const auto b = QObject::connect(search, &MainWindowSearch::searchFinished, [&]() {
            all = double(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        clock.start();
        content.searchField()->setText(text);
        search->searchEntries();
        if (all < 0)
            loop.exec();
        QObject::disconnect(a);
        QObject::disconnect(b);
        return {first, all};
    }
    QStringList shownKeys() const {
        QStringList keys;
        for (const DMEntryPtr& entry : content.entries())
            keys << entry->key();
        return keys;
    }
};

void keystroke(benchmark::State& state, const char* text) {
    database();
    const QString full = QString::fromLatin1(text);
    // The synchronous search's rows, for the check.
    MainWindowSearch::setSearchesInBackground(false);
    QStringList expected;
    {
        Window reference;
        reference.type(full);
        expected = reference.shownKeys();
    }
    MainWindowSearch::setSearchesInBackground(true);
    Window window;
    // The order of all entries is sorted once, at the window's first search.
    const double sorting = window.type(QStringLiteral("x")).first;
    double first = 0, all = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.content.searchField()->clear();
        window.content.search()->searchEntries();
        if (full.size() > 1)
            window.type(full.left(full.size() - 1));
        QApplication::processEvents();
        state.ResumeTiming();
        const auto [f, a] = window.type(full);
        state.SetIterationTime(f / 1000.0);
        first += f;
        all += a;
    }
    const double n = double(state.iterations());
    state.counters["first_rows_ms"] = first / n;
    state.counters["all_rows_ms"] = all / n;
    state.counters["results"] = double(window.content.countForEntriesList());
    state.counters["first_search_ms"] = sorting;
    state.counters["same_as_sync"] = window.shownKeys() == expected ? 1 : 0;
    MainWindowSearch::setSearchesInBackground(false);
}

int memoryReport(const char* program) {
    QTemporaryDir dir;
    if (QProcess::execute(QString::fromLocal8Bit(program), {QStringLiteral("--make-database"), dir.path()}) != 0)
        return 1;
    SealbaseManager db(dir.filePath(QStringLiteral("orlith.db")));
    if (!db.openKeyloftDatabaseWithPassword(QStringLiteral("bench")))
        return 1;
    DMSql::setDatabase(&db);
    const double opened = bench::residentMemoryMiB();
    MainWindowSearch::setSearchesInBackground(true);
    {
        Window window;
        const double shown = bench::residentMemoryMiB();
        const auto [first, all] = window.type(QStringLiteral("q"));
        for (int i = 0; i < 20; ++i) { // the rows drawn, the selection's write done
            QApplication::processEvents();
            QThread::msleep(30);
        }
        if (qEnvironmentVariableIsSet("KEYLOFT_BENCH_SHOT")) { // a look at the list, scrolled to its end
            window.content.entriesView()->scrollToBottom();
            QApplication::processEvents();
            window.content.contentView()->grab().save(qEnvironmentVariable("KEYLOFT_BENCH_SHOT"));
        }
        std::printf("gui_memory/100000: opened %.1f MiB, lists shown %.1f MiB, after a 1-letter search %.1f MiB "
                    "(peak %.1f MiB); %lld results, first rows %.1f ms, all %.1f ms\n",
                    opened, shown, bench::residentMemoryMiB(), bench::peakMemoryMiB(),
                    qlonglong(window.content.countForEntriesList()), first, all);
    }
    DMSql::setDatabase(nullptr);
    db.reallyCloseDatabase();
    return 0;
}
} // namespace

BENCHMARK_CAPTURE(keystroke, 1char, "q")
    ->Name("keystroke/1char")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystroke, 2char, "qu")
    ->Name("keystroke/2char")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystroke, 3char, "qua")
    ->Name("keystroke/3char")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystroke, 6char, "quartz")
    ->Name("keystroke/6char")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
// Texts of few results and of none: their first rows come from the whole search.
BENCHMARK_CAPTURE(keystroke, 6char_few, "user12")
    ->Name("keystroke/6char_few")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystroke, 6char_none, "zephyr")
    ->Name("keystroke/6char_none")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--make-database") == 0) {
        QCoreApplication app(argc, argv);
        bench::Database made(kEntries);
        made.dir.setAutoRemove(false);
        return QFile::rename(made.dir.filePath(QStringLiteral("orlith.db")),
                             QString::fromLocal8Bit(argv[2]) + QStringLiteral("/orlith.db"))
                   ? 0
                   : 1;
    }
    if (argc == 4 && qstrcmp(argv[1], "--fill") == 0) { // an application's database, for a look at it
        QCoreApplication app(argc, argv);
        SealbaseManager db(QString::fromLocal8Bit(argv[2]));
        if (!db.openKeyloftDatabaseWithPassword(QString::fromLocal8Bit(argv[3])))
            return 1;
        bench::Database::fill(db, kEntries);
        db.reallyCloseDatabase();
        return 0;
    }
    QApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--memory") == 0)
        return memoryReport(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
