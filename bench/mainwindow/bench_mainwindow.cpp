// Showing a category of 10,000 entries (out of 100,000) in the main window, and scrolling
// through its list.
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMSql.h"
#include "mainwindow/EditWindowContent.h"
#include "controls/OLTableView.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// Times the entry list of the main window, first on a change of category, then on paging through
// it. Both benchmarks share one database, built at the first call of database() and registered
// with DMSql, and each makes a window of its own on it. The database must therefore be there
// before the window loads its data. No event loop runs during the loops, so they paint by calling
// repaint().
constexpr int kEntries = 100000;
constexpr int kCategories = 10; // 10,000 entries each

struct BigDatabase {
    QTemporaryDir dir;
    std::unique_ptr<SealbaseManager> db;

    BigDatabase() {
        db = std::make_unique<SealbaseManager>(dir.filePath(QStringLiteral("orlith.db")));
        db->setKdfIterations(1000);
        if (!db->createKeyloftDatabaseWithPassword(QStringLiteral("bench")))
            qFatal("cannot create the database");
        OrlithSchemaManager schema(db.get());
        if (!schema.migrate(OrlithSchemaManager::CurrentSchemaVersion) || !schema.installInitialData())
            qFatal("cannot prepare the database");
        DMSql::setDatabase(db.get());
        db->beginTransaction();
        db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                   "INSERT INTO categories (id, name, image) SELECT lower(hex(randomblob(16))), "
                                   "'Category ' || i, NULL FROM n;")
                        .arg(kCategories));
        // i % 10 + 1 runs from 1 to 10, so entry 10 goes to Category 1 and entry 19 to Category
        // 10. Each fiftieth entry is a favorite, 2,000 in all. The entries get no fields.
        db->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO entries (id, type, name, category_id, is_favorite) "
                           "SELECT lower(hex(randomblob(16))), 0, 'Entry ' || lower(hex(randomblob(3))), "
                           "(SELECT id FROM categories WHERE name = 'Category ' || (i % %2 + 1)), i % 50 = 0 FROM n;")
                .arg(kEntries)
                .arg(kCategories));
        db->commitTransaction();
    }
};

BigDatabase& database() {
    static BigDatabase big;
    return big;
}

// Starts on the favorites, so that choosing the first category later is a real change. The events
// handled at the end deal with what showing the window left pending, before any timing starts.
struct Window {
    EditWindowContent content;
    Window() {
        content.contentView()->resize(1000, 700);
        content.contentView()->show();
        content.reloadData();
        content.selectCategoryRow(CategoryListRows::Favorites);
        QApplication::processEvents();
    }
};

void showCategory(benchmark::State& state) {
    database();
    Window window;
    int shown = 0;
    for (auto _ : state) {
        window.content.selectCategoryRow(CategoryListRows::FirstCategory);
        // repaint() draws at once, within the measured time, where update() would only queue the
        // drawing for an event loop.
        window.content.entriesView()->viewport()->repaint();
        shown = window.content.entryModel()->rowCount();
        state.PauseTiming();
        // Leaves the category with the timer stopped; without this, the next pass would select the
        // row that is already selected.
        window.content.selectCategoryRow(CategoryListRows::Recents);
        state.ResumeTiming();
    }
    state.counters["entries"] = shown;
}

void scrollCategory(benchmark::State& state) {
    database();
    Window window;
    // Done before the loop, so that loading the category is not part of the scrolling time.
    window.content.selectCategoryRow(CategoryListRows::FirstCategory);
    QScrollBar* bar = window.content.entriesView()->verticalScrollBar();
    for (auto _ : state) {
        for (int value = bar->minimum(); value <= bar->maximum(); value += bar->pageStep()) {
            bar->setValue(value);
            // Draws after each step; otherwise many steps could end in a single drawing of the
            // last position.
            window.content.entriesView()->viewport()->repaint();
        }
    }
    // The scroll range in page steps: a range of 9,900 with a step of 100 gives 99, while the loop
    // draws 100 positions, as it includes the start. max() avoids a division by zero.
    state.counters["pages"] = double(bar->maximum() - bar->minimum()) / std::max(1, bar->pageStep());
}
} // namespace

BENCHMARK(showCategory)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(scrollCategory)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    // Qt picks its platform when QApplication is constructed, so this has to come first; the
    // benchmark then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
