// Fetch and search times on a database of 100,000 entries with 6 fields each, in 20
// categories: the first holds 10,000 entries, the last none, the others 5,000 each.
#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMSchema.h"
#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DMType.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// Times category loading, searches, the index rebuild and label counts on one large database that
// all benchmarks share. The first call of database() builds it and registers it with DMSql,
// through which the statements then run. Each benchmark makes that call before its loop, so the
// build is not part of a measured time. The benchmarks read the data, except for the one that
// rebuilds the search index. Counters next to the times tell how many rows a pass covered.
constexpr int kEntries = 100000;
constexpr int kCategories = 20;

struct BigDatabase {
    // Declared before `db`, so that it is destroyed after it and the directory outlives the
    // connection.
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
        // Needed before the check at the end of the constructor, whose counts go through DMSql and
        // not through `db`.
        DMSql::setDatabase(db.get());
        // One transaction around the inserts spares a commit for each statement.
        db->beginTransaction();
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO categories (id, name, image) SELECT lower(hex(randomblob(16))), 'Category ' || "
                           "i, NULL FROM n;")
                .arg(kCategories));
        // i % 20 runs from 0 to 19, and max() moves 0 up to 1: entries 20 and 21 both go to
        // Category 1, entry 39 to Category 19, and none reaches Category 20. Names are "Entry "
        // and six random hex digits, so a search for "a", "ab" or "abc" can match in the digits
        // only: about 32%, 2% and 0.1% of the names.
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO entries (id, type, name, category_id, is_favorite) "
                           "SELECT lower(hex(randomblob(16))), 0, 'Entry ' || lower(hex(randomblob(3))), "
                           "(SELECT id FROM categories WHERE name = 'Category ' || max(1, i % %2)), i % 50 = 0 FROM n;")
                .arg(kEntries)
                .arg(kCategories));
        // The first six labels, numbered 0 to 5, give each entry its six fields.
        run(QStringLiteral("WITH t(id, j) AS (SELECT id, row_number() OVER (ORDER BY id) - 1 FROM types) "
                           "INSERT INTO fields (id, entry_id, type_id, value, idx) "
                           "SELECT lower(hex(randomblob(16))), e.id, t.id, lower(hex(randomblob(5))), t.j "
                           "FROM entries e JOIN t ON t.j < 6;"));
        db->commitTransaction();
        // Each entry must have six fields, 600,000 in all; with fewer than six labels in `types`
        // the join would give fewer, and the times would be those of a smaller database.
        if (DMEntry::count() != kEntries ||
            DMSql::count(QStringLiteral("SELECT count(*) FROM fields;")) != 6 * qint64(kEntries))
            qFatal("the database lacks entries or fields");
    }

    // Also used by buildSearchIndex, hence a member and not a local of the constructor.
    void run(const QString& sql) {
        Error error;
        if (!db->execute(sql, &error))
            qFatal("cannot fill the database: %s", qPrintable(error.toString()));
    }
};

// The static local is built at the first call and kept until the process ends, so the order or
// choice of benchmarks does not matter.
BigDatabase& database() {
    static BigDatabase big;
    return big;
}

void loadCategories(benchmark::State& state) {
    database();
    for (auto _ : state)
        benchmark::DoNotOptimize(DMCategory::getCategories());
}

// The category is picked once, outside the loop, and its associations are loaded in each pass.
// Which one comes first is up to getCategories(), so the counter tells how many entries the time
// stands for.
void fetchCategoryEntries(benchmark::State& state) {
    database();
    const DMCategoryPtr category = DMCategory::getCategories().first();
    for (auto _ : state) {
        category->loadAssociations();
        benchmark::DoNotOptimize(category->entries().size());
    }
    state.counters["entries"] = double(category->entries().size());
}

// `fields` tells the "names_" runs from the others, which pass true. The counter holds the result
// of the last pass, not a sum.
void search(benchmark::State& state, const char* text, bool fields) {
    database();
    size_t found = 0;
    for (auto _ : state)
        found = DMEntry::searchEntriesForStringByFavorite(QString::fromLatin1(text), true, fields, false).size();
    state.counters["results"] = double(found);
}
void searchNoNotes(benchmark::State& state, const char* text) {
    database();
    size_t found = 0;
    for (auto _ : state)
        found = DMEntry::searchEntriesForStringByFavoriteNoNotesExcludingEmptyEntries(QString::fromLatin1(text)).size();
    state.counters["results"] = double(found);
}
// What opening a file made before the search index costs once: the index built from the rows.
void buildSearchIndex(benchmark::State& state) {
    database();
    for (auto _ : state)
        for (const QString& sql : DMSchema::searchIndexRebuildStatements())
            database().run(sql);
}
// The statement of a name search alone, its rows read but no records made.
void nameSearchRows(benchmark::State& state) {
    database();
    // The condition needs the alias `e` from DMEntrySelect. The doubled backslash is one in the
    // SQL, where it makes the wildcards of a search text match literally.
    const QString sql = QStringLiteral("SELECT %1 WHERE e.name LIKE ? ESCAPE '\\';").arg(DMEntrySelect);
    const QVariantList params = {DMSql::containsPattern(QStringLiteral("a"))};
    int rows = 0;
    for (auto _ : state) {
        // Set back in each pass, so that the counter gives the rows of one query.
        rows = 0;
        DMSql::forEachRow(sql, params, [&rows](const SqlCursor&) { ++rows; });
    }
    state.counters["rows"] = double(rows);
}
// The labels with their usage counts, as an open with the labels sorted by use reads them (a
// count per label), and for comparison one grouped pass over the label index.
void labelCounts(benchmark::State& state) {
    database();
    for (auto _ : state)
        benchmark::DoNotOptimize(DMType::getTypes());
}
// Grouping yields rows only for labels that have fields; a label without any is absent instead of
// having a count of 0, so the result is no drop-in for the counts of labelCounts.
void labelCountsGrouped(benchmark::State& state) {
    database();
    const QString sql = QStringLiteral("SELECT type_id, COUNT(*) FROM fields GROUP BY type_id;");
    for (auto _ : state)
        benchmark::DoNotOptimize(DMSql::rows(sql));
}
} // namespace

BENCHMARK(labelCounts)->Name("labels/with_counts")->Unit(benchmark::kMillisecond);
BENCHMARK(labelCountsGrouped)->Name("labels/grouped_pass")->Unit(benchmark::kMillisecond);
BENCHMARK(loadCategories)->Unit(benchmark::kMillisecond);
BENCHMARK(fetchCategoryEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(nameSearchRows)->Unit(benchmark::kMillisecond);
// The second argument becomes part of the reported name, "search/names_a"; those after it go to
// the function.
BENCHMARK_CAPTURE(search, names_a, "a", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, names_ab, "ab", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, names_abc, "abc", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, a, "a", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, ab, "ab", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, abc, "abc", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchNoNotes, a, "a")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchNoNotes, ab, "ab")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchNoNotes, abc, "abc")->Unit(benchmark::kMillisecond);
// A single pass, since each one rebuilds the whole index.
BENCHMARK(buildSearchIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

// The shared database is a static local, so it is destroyed after main() returns, later than
// `app`.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
