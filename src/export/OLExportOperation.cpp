/*
 * Gives the export operations their shared parts: delegate messages that are dropped once the
 * delegate is gone, and a walk that turns entries into text. forEachEntry() takes one of two
 * paths. With a list it reloads, renders and writes one entry at a time; without one it reads rows
 * by SQL, renders them in storage order and writes the texts in export order at the end. The
 * destination URL is guarded by a mutex, while the delegate and the entries are plain members that
 * have to be set before the run.
 */
#include "export/OLExportOperation.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMSql.h"
#include "platform/foundation/Logging.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/foundation/MainThread.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {
const int StatisticsStringType = 3;
// Entries read with their fields per statement.
const size_t BatchSize = 400;
} // namespace

OLExportOperation::OLExportOperation(QUrl exportURL) : m_exportURL(std::move(exportURL)) {}

OLExportOperation::OLExportOperation(QUrl exportURL, QList<DMEntryPtr> entries)
    : OLExportOperation(std::move(exportURL)) {
    m_entries = std::move(entries);
}

void OLExportOperation::setDelegate(ExportOperationDelegate* delegate) {
    m_delegate = delegate;
    // The lifetime token is taken here, while the delegate is alive, so that a later check need
    // not touch the pointer. A null delegate clears the token as well.
    m_delegateLifetime = delegate ? delegate->lifetime() : std::weak_ptr<const void>();
}

QUrl OLExportOperation::exportURL() const {
    // The copy is made under the lock, so a reader cannot meet a URL that setExportURL() is
    // replacing.
    std::lock_guard lock(m_urlMutex);
    return m_exportURL;
}

void OLExportOperation::setExportURL(const QUrl& url) {
    std::lock_guard lock(m_urlMutex);
    m_exportURL = url;
}

QString OLExportOperation::operationName() const {
    // The type is a plain number rather than a Scope, so a value outside the enum is named like a
    // whole-database export.
    switch (m_type) {
    case Favorites:
        return tr("Export Favorites");
    case SelectedEntries:
        return tr("Export Selected Entries");
    default:
        return tr("Export Database");
    }
}

void OLExportOperation::main() {
    qCWarning(lcExport) << "We shouldn't be calling main on the generic export operation, only subclasses";
    tellFailed(ExportException(ExportException::ExportFailed, tr("Unknown Export Operation Attempted")),
               Delivery::Posted);
}

void OLExportOperation::tell(std::function<void(ExportOperationDelegate&)> call, Delivery delivery) {
    if (!m_delegate)
        return;
    // The closure copies the pointer and the token and captures nothing of this operation, so a
    // posted message can run after the operation is gone. The pointer is used only when the token
    // still locks.
    auto deliver = [delegate = m_delegate, lifetime = m_delegateLifetime, call = std::move(call)]() {
        if (lifetime.lock())
            call(*delegate);
    };
    if (delivery == Delivery::Direct)
        deliver();
    else
        MainThread::post(std::move(deliver));
}

void OLExportOperation::tellStarted(Delivery delivery) {
    tell([](ExportOperationDelegate& d) { d.exportStarted(); }, delivery);
}

void OLExportOperation::tellCompleted(Delivery delivery) {
    tell([](ExportOperationDelegate& d) { d.exportCompleted(); }, delivery);
}

void OLExportOperation::tellFailed(const ExportException& exception, Delivery delivery) {
    // The exception is captured by value because a posted call runs after the caller's reference
    // may have ended.
    tell([exception](ExportOperationDelegate& d) { d.exportFailed(exception); }, delivery);
}

void OLExportOperation::mainFailed(const QString& reason) {
    qCWarning(lcExport) << "An unexpected error occurred:" << reason;
    tellFailed(ExportException(ExportException::ExportFailed, reason), Delivery::Posted);
}

OLExportOperation::Record OLExportOperation::recordOf(const DMEntry& entry) {
    Record record{entry.name(), entry.image(), entry.isNote(), entry.isFavorite(), {}, {}, {}};
    if (const DMCategoryPtr category = entry.category()) {
        record.categoryName = category->name();
        record.categoryImage = category->image();
    }
    record.fields.reserve(entry.fields().size());
    for (const DMFieldPtr& field : entry.fields())
        record.fields.append({field->type() ? field->type()->name() : QString(), field->value(),
                              field->type() ? field->type()->key() : QString()});
    return record;
}

void OLExportOperation::forEachEntry(const std::function<QString(const Record&)>& render,
                                     const std::function<void(const QByteArray&)>& write) const {
    if (m_entries) {
        // Texts go out one by one here, so an exception at a later entry leaves the earlier ones
        // already handed to write.
        for (const DMEntryPtr& entry : *m_entries) {
            entry->loadBase();
            entry->loadAssociations();
            write(render(recordOf(*entry)).toUtf8());
        }
        return;
    }
    // The order is sorted once. The rows are then read in the order they lie in the file
    // (each page about once, where the export order would jump to a page for every entry),
    // a batch of entries with their fields at a time. The entries are fixed by the first
    // read: one deleted since is left out, one added since is not exported. The entry's key
    // breaks ties.
    struct Row {
        qint64 rowid;
        qsizetype position;
    };
    // A row's position is its index in export order, recorded before the sort by rowid loses it.
    // Rowids 7, 3, 5 get positions 0, 1, 2; after the sort they stand as 3, 5, 7 with positions 1,
    // 2, 0.
    std::vector<Row> rows;
    DMSql::forEachRow(QStringLiteral("SELECT e.rowid FROM entries e LEFT JOIN categories c ON c.id = e.category_id "
                                     "ORDER BY UPPER(c.name), UPPER(e.name), e.id;"),
                      {}, [&rows](const SqlCursor& row) {
                          rows.push_back({row.integer(0), qsizetype(rows.size())});
                      });
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.rowid < b.rowid; });

    struct Category {
        QString name;
        QString image;
    };
    // Categories and labels are read whole, once, so the batches below look names up in memory
    // instead of joining for them.
    QHash<QString, Category> categories;
    DMSql::forEachRow(QStringLiteral("SELECT id, name, image FROM categories;"), {}, [&](const SqlCursor& row) {
        categories.insert(row.text(0), {row.text(1), row.text(2)});
    });
    QHash<QString, QString> labels;
    DMSql::forEachRow(QStringLiteral("SELECT id, name FROM types;"), {},
                      [&](const SqlCursor& row) { labels.insert(row.text(0), row.text(1)); });

    QList<QByteArray> texts(qsizetype(rows.size()));
    // 950 rows make batches of 400, 400 and 150. The loop ends before count could be 0, so the IN
    // list has at least one mark.
    for (size_t first = 0; first < rows.size(); first += BatchSize) {
        const size_t count = std::min<size_t>(BatchSize, rows.size() - first);
        QVariantList params;
        params.reserve(qsizetype(count));
        for (size_t i = first; i < first + count; ++i)
            params << rows[i].rowid;
        // One mark per bound rowid: a count of 3 gives "?, ?, ?". The same marks and params serve
        // both statements of the batch.
        QString marks = QStringLiteral("?");
        marks += QStringLiteral(", ?").repeated(qsizetype(count) - 1);
        QHash<qint64, qsizetype> positions; // by row id, for this batch
        for (size_t i = first; i < first + count; ++i)
            positions.insert(rows[i].rowid, rows[i].position);

        std::vector<Record> records;
        records.reserve(count);
        QHash<QString, size_t> byKey;
        std::vector<qsizetype> recordPositions;
        DMSql::forEachRow(QStringLiteral("SELECT e.rowid, e.id, e.type, e.name, e.image, e.is_favorite, e.category_id "
                                         "FROM entries e WHERE e.rowid IN (%1);")
                              .arg(marks),
                          params, [&](const SqlCursor& row) {
                              Record record;
                              record.name = row.text(3);
                              record.image = row.text(4);
                              record.note = row.integer(2) == DMEntry::EntryTypeNote;
                              record.favorite = row.integer(5) != 0;
                              // An id that is not in the map leaves the category name and image
                              // empty.
                              const auto category = categories.constFind(row.text(6));
                              if (category != categories.cend()) {
                                  record.categoryName = category->name;
                                  record.categoryImage = category->image;
                              }
                              // Runs before the push_back, when records.size() is still the index
                              // this record will get. recordPositions grows in step, so one index
                              // serves both vectors.
                              byKey.insert(row.text(1), records.size());
                              recordPositions.push_back(positions.value(row.integer(0)));
                              records.push_back(std::move(record));
                          });
        // Rows of one entry arrive together and in idx order, with the field id breaking ties, so
        // appending them keeps the display order.
        DMSql::forEachRow(QStringLiteral("SELECT f.entry_id, f.type_id, f.value FROM fields f "
                                         "WHERE f.entry_id IN (SELECT e.id FROM entries e WHERE e.rowid IN (%1)) "
                                         "ORDER BY f.entry_id, f.idx, f.id;")
                              .arg(marks),
                          params, [&](const SqlCursor& row) {
                              const auto owner = byKey.constFind(row.text(0));
                              if (owner == byKey.cend())
                                  return;
                              // A type id without a known label gives an empty label, but labelKey
                              // still holds the id.
                              records[*owner].fields.append({labels.value(row.text(1)), row.text(2), row.text(1)});
                          });
        // Each text lands in the slot of its export position, whatever order the statement
        // returned. The records themselves end with the batch.
        for (size_t i = 0; i < records.size(); ++i)
            texts[recordPositions[i]] = render(records[i]).toUtf8();
    }
    // A slot stays empty when its entry was gone by the time its batch was read, or when render
    // returned nothing. The exchange empties the slot, so a text's memory can be released after
    // its write instead of at the end.
    for (QByteArray& text : texts)
        if (!text.isEmpty())
            write(std::exchange(text, QByteArray()));
}

void OLExportOperation::reportStatistics(int action) {
    MVStatisticsMessenger::sharedMessenger().postAction(action, StatisticsStringType);
}
