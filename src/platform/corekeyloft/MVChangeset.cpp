/*
 * Turns lists of changesets into one byte array and back, and holds the list of tables that both
 * directions use. The encoder writes the table names and columns ahead of the changesets, so a
 * record needs only a one-byte table index and its bare values. The decoder builds a translation
 * from the writer's indexes to the local ones out of that header and rewrites each record while
 * reading it, so callers see local indexes only. One malformed part refuses the whole input.
 */
#include "platform/corekeyloft/MVChangeset.h"

#include "platform/datamodel/DMSchema.h"

#include <QDataStream>
#include <QIODevice>

namespace {
constexpr quint32 kMagic = 0x4B4C4353;
constexpr quint32 kVersion = 1;

// The order of `synced` sets the table indexes, whatever order the schema has. A name the schema
// lacks gets no entry, and the tables after it move down by one.
QList<MVSyncTables::Table> makeTables() {
    static const QStringList synced = {QStringLiteral("categories"), QStringLiteral("types"), QStringLiteral("entries"),
                                       QStringLiteral("fields"), QStringLiteral("attachments")};
    QList<MVSyncTables::Table> out;
    for (const QString& name : synced) {
        for (const DMSchema::Table& t : DMSchema::tables()) {
            if (t.name != name)
                continue;
            MVSyncTables::Table table{name, {}, -1};
            for (const DMSchema::Column& c : t.columns)
                table.columns << c.name;
            table.updatedAtColumn = int(table.columns.indexOf(QStringLiteral("updated_at")));
            out << table;
        }
    }
    return out;
}
} // namespace

const QList<MVSyncTables::Table>& MVSyncTables::tables() {
    static const QList<Table> all = makeTables();
    return all;
}

int MVSyncTables::indexOf(const QString& table) {
    const auto& all = tables();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].name == table)
            return i;
    return -1;
}

QByteArray MVChangesetCodec::encode(const QList<MVChangeset>& changesets) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // Pinned, as in decode, so that the bytes do not depend on the Qt version in use.
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kVersion;
    const auto& tables = MVSyncTables::tables();
    out << quint32(tables.size());
    for (const auto& t : tables)
        out << t.name << t.columns;
    out << quint32(changesets.size());
    for (const MVChangeset& cs : changesets) {
        out << cs.origin << cs.csn << cs.snapshot << quint32(cs.records.size());
        for (const MVChangeRecord& r : cs.records) {
            out << quint8(r.op) << r.table << r.guid;
            if (r.op == MVChangeRecord::Upsert)
                out << r.values;
            else
                out << r.deletedUpdatedAt;
        }
    }
    return data;
}

bool MVChangesetCodec::decode(const QByteArray& data, QList<MVChangeset>* changesets) {
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0, tableCount = 0;
    in >> magic >> version >> tableCount;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || tableCount > 64)
        return false;
    // For each table of the writer: our table index and, per writer column, our column index.
    struct Mapping {
        int table = -1;
        QList<int> columns;
    };
    QList<Mapping> mappings;
    const auto& ours = MVSyncTables::tables();
    for (quint32 i = 0; i < tableCount; ++i) {
        QString name;
        QStringList columns;
        in >> name >> columns;
        Mapping m;
        // An index of -1 marks a table or column unknown here. If the writer lists id, name, color
        // and the local table is id, color, name, the mapping is 0, 2, 1.
        m.table = MVSyncTables::indexOf(name);
        for (const QString& c : columns)
            m.columns << (m.table >= 0 ? int(ours[m.table].columns.indexOf(c)) : -1);
        mappings << m;
    }
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return false;
    QList<MVChangeset> result;
    // A failed read stays in the stream's status, so a huge count over short data ends the loops
    // at the first failed read.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        MVChangeset cs;
        quint32 records = 0;
        in >> cs.origin >> cs.csn >> cs.snapshot >> records;
        for (quint32 j = 0; j < records && in.status() == QDataStream::Ok; ++j) {
            MVChangeRecord r;
            quint8 op = 0;
            in >> op >> r.table >> r.guid;
            if (op == MVChangeRecord::Upsert) {
                // The values are read before the table is checked, because even a skipped record
                // must be consumed for the next one to start at the right byte.
                QVariantList values;
                in >> values;
                if (r.table >= mappings.size())
                    return false;
                const Mapping& m = mappings[r.table];
                if (m.table < 0)
                    continue; // a table this build does not sync
                // One slot for each local column, all invalid at first. A column the writer lacks
                // stays invalid, which the applier takes as not carried rather than as null.
                r.values = QVariantList(ours[m.table].columns.size());
                for (int k = 0; k < values.size() && k < m.columns.size(); ++k)
                    if (m.columns[k] >= 0)
                        r.values[m.columns[k]] = values[k];
                r.table = quint8(m.table);
            } else if (op == MVChangeRecord::Delete) {
                in >> r.deletedUpdatedAt;
                if (r.table >= mappings.size())
                    return false;
                if (mappings[r.table].table < 0)
                    continue;
                r.table = quint8(mappings[r.table].table);
            } else {
                return false;
            }
            r.op = MVChangeRecord::Op(op);
            if (r.guid.isEmpty())
                return false;
            cs.records << std::move(r);
        }
        result << std::move(cs);
    }
    // Left-over bytes refuse the input too. The caller's list is assigned only past this point, so
    // a refusal leaves it as it was.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    if (changesets)
        *changesets = std::move(result);
    return true;
}
