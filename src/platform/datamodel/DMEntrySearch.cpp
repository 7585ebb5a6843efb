#include "platform/datamodel/DMEntrySearch.h"

#include "platform/datamodel/DMEntryFetch.h"
#include "platform/datamodel/DMSql.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {
// The predicates of a search for one text, each appending its parameters to `params` in
// the order its placeholders come. The rule is LIKE's: the text anywhere in the value,
// ASCII letters in either case, "%", "_" and "\" standing for themselves.
class SearchTerms {
public:
    explicit SearchTerms(const QString& text)
        : m_pattern(DMSql::containsPattern(text)),
          // The trigram index finds texts of three characters or more. LIKE reads a text up
          // to a NUL, the index past it: such a text takes the scan as well.
          m_indexed(!text.contains(QChar(u'\0')) && text.toUcs4().size() >= 3) {
        if (m_indexed)
            m_phrase = u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }

    // The entry's name holds the text. The index only picks candidates (its case folding
    // goes beyond ASCII); LIKE decides.
    QString name(QVariantList& params) const {
        if (!m_indexed) {
            params << m_pattern;
            return QStringLiteral("e.name LIKE ? ESCAPE '\\'");
        }
        params << m_phrase << m_pattern;
        return QStringLiteral("(e.rowid IN (SELECT rowid FROM entries_search WHERE entries_search MATCH ?) "
                              "AND e.name LIKE ? ESCAPE '\\')");
    }

    // A field of the entry holds the text.
    QString fieldValue(QVariantList& params) const {
        if (!m_indexed) {
            params << m_pattern;
            return QStringLiteral("e.id IN (SELECT f.entry_id FROM fields f WHERE f.value LIKE ? ESCAPE '\\')");
        }
        params << m_phrase << m_pattern;
        return QStringLiteral("e.id IN (SELECT f.entry_id FROM fields f WHERE f.rowid IN "
                              "(SELECT rowid FROM fields_search WHERE fields_search MATCH ?) "
                              "AND f.value LIKE ? ESCAPE '\\')");
    }

    // A field of the entry has a label whose name holds the text (labels are few: a scan).
    QString labelName(QVariantList& params) const {
        params << m_pattern;
        return QStringLiteral("e.id IN (SELECT f.entry_id FROM fields f WHERE f.type_id IN "
                              "(SELECT t.id FROM types t WHERE t.name LIKE ? ESCAPE '\\'))");
    }

private:
    QString m_pattern;
    bool m_indexed;
    QString m_phrase;
};

// SQLite's BINARY order of text (UTF-8 bytes, that is code point order) on UTF-16 strings:
// units of surrogate pairs go after the rest of the BMP.
bool keyBefore(QStringView a, QStringView b) {
    const auto lift = [](char16_t u) { return u >= 0xE000 ? int(u) - 0x800 : u >= 0xD800 ? int(u) + 0x2000 : int(u); };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a.at(i) != b.at(i))
            return lift(a.at(i).unicode()) < lift(b.at(i).unicode());
    return a.size() < b.size();
}

// The order the scans of these searches have always given, for results that a plan over
// the index returns in another. The rows are sorted here: SQLite's sorter, run on every
// column of up to every entry, costs more than the search.
enum class SearchOrder {
    TableOrder, // the entries table's own (rowid) order
    KeyOrder,   // by key
};

// Runs `sql`, whose rows begin with search_group (an integer, lower first) and
// search_rowid, before the columns of DMEntrySelect.
QList<DMEntryPtr> runSearch(const QString& sql, const QVariantList& params, SearchOrder order) {
    struct Hit {
        qint64 group;
        qint64 rowid;
        QString key;
        DMEntryPtr entry;
    };
    std::vector<Hit> hits;
    std::optional<DMEntryFetch::RowColumns> columns;
    DMSql::forEachRow(sql, params, [&](const SqlCursor& row) {
        if (!columns || columns->names != row.columnNames())
            columns.emplace(row);
        DMEntryPtr entry = DMEntryFetch::fromCursor(row, *columns);
        QString key = order == SearchOrder::KeyOrder ? entry->key() : QString();
        hits.push_back({row.integer(0), row.integer(1), std::move(key), std::move(entry)});
    });
    std::sort(hits.begin(), hits.end(), [order](const Hit& a, const Hit& b) {
        if (a.group != b.group)
            return a.group < b.group;
        return order == SearchOrder::TableOrder ? a.rowid < b.rowid : keyBefore(a.key, b.key);
    });
    QList<DMEntryPtr> entries;
    entries.reserve(qsizetype(hits.size()));
    for (Hit& hit : hits)
        entries << std::move(hit.entry);
    return entries;
}
} // namespace

QList<DMEntryPtr> DMEntrySearch::entriesForString(const QString& text, bool withinEntries, bool fields, bool labels) {
    if (text.isEmpty() || (!withinEntries && !fields && !labels))
        return {};
    const SearchTerms terms(text);
    QStringList clauses;
    QVariantList params;
    if (withinEntries)
        clauses << terms.name(params);
    if (fields)
        clauses << terms.fieldValue(params);
    if (labels)
        clauses << terms.labelName(params);
    // The order of the scans this search has always made: with names, the entries table's;
    // without, by key, the entries with a matching field before those found by a label only.
    QString group = QStringLiteral("0");
    QVariantList groupParams;
    if (!withinEntries && fields && labels)
        group = QStringLiteral("NOT ") + terms.fieldValue(groupParams);
    return runSearch(QStringLiteral("SELECT %1 AS search_group, e.rowid AS search_rowid, %2 WHERE %3;")
                         .arg(group, DMEntrySelect, clauses.join(QStringLiteral(" OR "))),
                     groupParams + params, withinEntries ? SearchOrder::TableOrder : SearchOrder::KeyOrder);
}

QList<DMEntryPtr> DMEntrySearch::entriesNoNotesExcludingEmptyEntries(const QString& text) {
    if (text.isEmpty())
        return {};
    const SearchTerms terms(text);
    QVariantList params;
    // A field that holds the text is not empty, so only an entry found by its name needs
    // the look for a field with a value. (LIKE reads a text only up to a NUL: such a text
    // can match an empty value, and every entry gets the look.)
    const QString nonEmpty =
        QStringLiteral("EXISTS (SELECT 1 FROM fields f WHERE f.entry_id = e.id AND f.value <> '')");
    const QString field = terms.fieldValue(params);
    const QString name = terms.name(params);
    const QString always = text.contains(QChar(u'\0')) ? QStringLiteral(" AND ") + nonEmpty : QString();
    return runSearch(QStringLiteral("SELECT 0 AS search_group, e.rowid AS search_rowid, %1 "
                                    "WHERE e.type <> 1 AND (%2 OR (%3 AND %4))%5;")
                         .arg(DMEntrySelect, field, name, nonEmpty, always),
                     params, SearchOrder::KeyOrder);
}
