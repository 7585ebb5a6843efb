// Fetch and search times on a database of 100,000 entries with 6 fields each.
#include "DMCategory.h"
#include "DMEntry.h"
#include "DMSql.h"
#include "OrlithSchemaManager.h"
#include "SealbaseManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kEntries = 100000;
constexpr int kCategories = 20;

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
        db->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO categories (id, name, image) SELECT lower(hex(randomblob(16))), 'Category ' || i, NULL FROM n;")
                        .arg(kCategories));
        db->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO entries (id, type, name, category_id, is_favorite) "
            "SELECT lower(hex(randomblob(16))), 0, 'Entry ' || lower(hex(randomblob(3))), "
            "(SELECT id FROM categories WHERE name = 'Category ' || (i % %2 + 1)), i % 50 = 0 FROM n;")
                        .arg(kEntries)
                        .arg(kCategories));
        db->execute(QStringLiteral(
            "WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < 5) "
            "INSERT INTO fields (id, entry_id, type_id, value, idx) "
            "SELECT lower(hex(randomblob(16))), e.id, (SELECT id FROM types ORDER BY id LIMIT 1 OFFSET k.j), "
            "lower(hex(randomblob(5))), k.j FROM entries e, k;"));
        db->commitTransaction();
    }
};

BigDatabase& database() {
    static BigDatabase big;
    return big;
}

void loadCategories(benchmark::State& state) {
    database();
    for (auto _ : state)
        benchmark::DoNotOptimize(DMCategory::getCategories());
}

void fetchCategoryEntries(benchmark::State& state) {
    database();
    const DMCategoryPtr category = DMCategory::getCategories().first();
    for (auto _ : state) {
        category->loadAssociations();
        benchmark::DoNotOptimize(category->entries().size());
    }
    state.counters["entries"] = double(category->entries().size());
}

void search(benchmark::State& state, const char* text) {
    database();
    size_t found = 0;
    for (auto _ : state)
        found = DMEntry::searchEntriesForStringByFavorite(QString::fromLatin1(text), true, true, false).size();
    state.counters["results"] = double(found);
}
} // namespace

BENCHMARK(loadCategories)->Unit(benchmark::kMillisecond);
BENCHMARK(fetchCategoryEntries)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, a, "a")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, ab, "ab")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, abc, "abc")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
