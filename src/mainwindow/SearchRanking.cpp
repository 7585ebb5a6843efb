/*
 * Answers a search in two steps that share one kept order of row ids. firstRows walks that order
 * in growing chunks and lets the database test each chunk, so the best-placed matches appear
 * early; allRows then runs the full search, sorts it and compares its start with those early rows.
 * A mismatch drops the order, and the next firstRows builds it again. The kept order has no lock,
 * so calls on one object must not overlap.
 */
#include "mainwindow/SearchRanking.h"

#include "platform/datamodel/DMSql.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {
// Entries asked about per statement while the first rows are looked for; the walk stops
// after ScanLimit entries.
constexpr size_t FirstChunk = 64;
// Chunks grow fourfold from 64 to 256 and then 1024. Walks start at offsets 0, 64, 320 and 1344,
// so the last one begins below ScanLimit but may reach entry 2368.
constexpr size_t LargestChunk = 1024;
constexpr size_t ScanLimit = 2048;
// A text the substring index finds in fewer rows than this is searched whole at once: that
// search is then quick, quicker than a walk that meets few results.
constexpr qint64 FewCandidates = 3000;

// Both sorts must use this same collator, or the early rows would not line up with the full
// results.
QCollator listCollator() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The search's rule for one entry, as the record layer's search has it (LIKE decides): the
// name, a field's value or a field's label holds the text.
QString matchCondition(const QString& pattern, const SearchRules::Scopes& scopes, QVariantList& params) {
    QStringList clauses;
    if (scopes.names) {
        clauses << QStringLiteral("e.name LIKE ? ESCAPE '\\'");
        params << pattern;
    }
    if (scopes.fields) {
        clauses << QStringLiteral("EXISTS (SELECT 1 FROM fields f WHERE f.entry_id = e.id "
                                  "AND f.value LIKE ? ESCAPE '\\')");
        params << pattern;
    }
    if (scopes.labels) {
        clauses << QStringLiteral("EXISTS (SELECT 1 FROM fields f JOIN types t ON t.id = f.type_id "
                                  "WHERE f.entry_id = e.id AND t.name LIKE ? ESCAPE '\\')");
        params << pattern;
    }
    return clauses.join(QStringLiteral(" OR "));
}

// Favourites first, then by collation key; equal ones keep their order.
template <class Keyed> void sortFavoritesFirst(std::vector<Keyed>& keyed) {
    // Keys are computed once per entry beforehand, so comparing does not collate the names again.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.favorite != b.favorite)
            return a.favorite;
        return a.key.compare(b.key) < 0;
    });
}

// Gives "?, ?, ?" for 3. The count must be at least 1, since even 0 yields one mark.
QString marks(size_t count) {
    QString text = QStringLiteral("?");
    text += QStringLiteral(", ?").repeated(qsizetype(count) - 1);
    return text;
}
} // namespace

void sortSearchResults(QList<DMEntryPtr>& entries) {
    const QCollator collator = listCollator();
    struct Keyed {
        bool favorite;
        QCollatorSortKey key;
        DMEntryPtr entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(entries.size()));
    for (const DMEntryPtr& entry : std::as_const(entries))
        keyed.push_back({entry->isFavorite(), collator.sortKey(entry->name()), entry});
    sortFavoritesFirst(keyed);
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries[i] = std::move(keyed[size_t(i)].entry);
}

void SearchRanking::build() {
    const QCollator collator = listCollator();
    struct Keyed {
        qint64 rowid;
        bool favorite;
        QCollatorSortKey key;
    };
    std::vector<Keyed> keyed;
    // Reading by rowid makes the stable sort leave entries with equal names in rowid order.
    DMSql::forEachRow(QStringLiteral("SELECT e.rowid, e.name, e.is_favorite FROM entries e ORDER BY e.rowid;"), {},
                      [&](const SqlCursor& row) {
                          keyed.push_back({row.integer(0), row.integer(2) != 0, collator.sortKey(row.text(1))});
                      });
    sortFavoritesFirst(keyed);
    m_order.clear();
    m_order.reserve(keyed.size());
    for (const Keyed& k : keyed)
        m_order.push_back(k.rowid);
    // A separate flag is needed because a database without entries gives an empty order that is
    // still built.
    m_built = true;
}

QList<DMEntryPtr> SearchRanking::firstRows(const QString& text, const SearchRules::Scopes& scopes, int count,
                                           const Wanted& wanted) {
    if (text.isEmpty() || (!scopes.names && !scopes.fields && !scopes.labels))
        return {};
    if (!m_built)
        build();
    // Length is counted in code points, so a character stored as a surrogate pair counts once.
    if (!text.contains(QChar(u'\0')) && text.toUcs4().size() >= 3) {
        // The text becomes one quoted phrase with inner quotes doubled, so a"b is sent as "a""b"
        // and operators in it are not interpreted.
        const QString phrase = u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
        // Each count stops at 3000 rows, which keeps the check cheap for common texts. With 40
        // names and 100 fields the sum is 140, so the walk is skipped; scopes play no part in this
        // estimate.
        const qint64 candidates =
            DMSql::count(QStringLiteral("SELECT (SELECT count(*) FROM (SELECT 1 FROM entries_search "
                                        "WHERE entries_search MATCH ? LIMIT ?)) + (SELECT count(*) FROM "
                                        "(SELECT 1 FROM fields_search WHERE fields_search MATCH ? LIMIT ?));"),
                         {phrase, FewCandidates, phrase, FewCandidates});
        if (candidates < FewCandidates)
            return {};
    }
    const QString pattern = DMSql::containsPattern(text);
    std::vector<qint64> hits;
    size_t chunk = FirstChunk;
    for (size_t first = 0; first < m_order.size() && first < ScanLimit && hits.size() < size_t(count);
         first += chunk, chunk = std::min(chunk * 4, LargestChunk)) {
        // An empty callback means the search stays wanted. A cancelled walk returns an empty list,
        // just as one without matches does.
        if (wanted && !wanted())
            return {};
        const size_t n = std::min(chunk, m_order.size() - first);
        QVariantList params;
        // Row ids must be bound before matchCondition adds its patterns, because the IN list
        // stands first in the statement.
        for (size_t i = first; i < first + n; ++i)
            params << m_order[i];
        const QString condition = matchCondition(pattern, scopes, params);
        QSet<qint64> matched;
        DMSql::forEachRow(
            QStringLiteral("SELECT e.rowid FROM entries e WHERE e.rowid IN (%1) AND (%2);").arg(marks(n), condition),
            params, [&matched](const SqlCursor& row) { matched.insert(row.integer(0)); });
        // The statement promises no row order, so the hits are picked by going through the kept
        // order again.
        for (size_t i = first; i < first + n && hits.size() < size_t(count); ++i)
            if (matched.contains(m_order[i]))
                hits.push_back(m_order[i]);
    }
    if (hits.empty())
        return {};
    QVariantList params;
    for (qint64 rowid : hits)
        params << rowid;
    // The records are fetched in no fixed order and are compared by key, so each key is mapped to
    // its position in hits for the final sort.
    QHash<QString, qsizetype> place; // by key
    DMSql::forEachRow(
        QStringLiteral("SELECT e.rowid, e.id FROM entries e WHERE e.rowid IN (%1);").arg(marks(hits.size())), params,
        [&](const SqlCursor& row) {
            const qint64 rowid = row.integer(0);
            place.insert(row.text(1), qsizetype(std::find(hits.begin(), hits.end(), rowid) - hits.begin()));
        });
    QList<DMEntryPtr> rows = DMEntry::getEntriesWithSQL(
        QStringLiteral("SELECT %1 WHERE e.rowid IN (%2);").arg(DMEntrySelect, marks(hits.size())), params);
    std::sort(rows.begin(), rows.end(), [&place](const DMEntryPtr& a, const DMEntryPtr& b) {
        return place.value(a->key()) < place.value(b->key());
    });
    // The window selects the first row: it is shown without a wait for the rest of the search.
    if (!rows.isEmpty()) {
        rows.first()->loadAssociations();
        rows.first()->category();
    }
    return rows;
}

QList<DMEntryPtr> SearchRanking::allRows(const QString& text, const SearchRules::Scopes& scopes,
                                         const QList<DMEntryPtr>& first) {
    QList<DMEntryPtr> results =
        DMEntry::searchEntriesForStringByFavorite(text, scopes.names, scopes.fields, scopes.labels);
    sortSearchResults(results);
    // The kept order gave other first rows: it is out of date.
    bool agrees = first.size() <= results.size();
    for (qsizetype i = 0; agrees && i < first.size(); ++i)
        agrees = first.at(i)->key() == results.at(i)->key();
    if (!agrees)
        invalidate();
    return results;
}
