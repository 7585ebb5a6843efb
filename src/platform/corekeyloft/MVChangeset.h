#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The records a sync carries: the tables the sync exchanges, keyed by each row's GUID (the
// `id` column), never by the local integer row ids. References between rows (fields to entries
// and labels, entries to categories, attachments to entries) are GUIDs as well.
class MVSyncTables {
public:
    struct Table {
        QString name;
        QStringList columns; // "id" first, then the record columns in schema order
        int updatedAtColumn = -1;
    };
    // categories, types, entries, fields, attachments. Modes are the fixed built-in rows of
    // every database (matched by their value), the touched history and the preferences are
    // this device's own: none of them travels.
    static const QList<Table>& tables();
    static int indexOf(const QString& table);
};

// One changed row. An upsert carries the whole row as it stood when the session ended; a
// delete carries the `updated_at` the row had when it was deleted, so that an edit made
// elsewhere after that moment wins over the delete.
struct MVChangeRecord {
    enum Op : quint8 { Upsert = 1, Delete = 2 };
    Op op = Upsert;
    quint8 table = 0; // index into MVSyncTables::tables()
    QString guid;
    QVariantList values; // upsert: one value per column of the table, in its order
    QString deletedUpdatedAt;
};

// The changes of one ended session (or a snapshot of the whole database) of one device,
// numbered by that device's change sequence number (CSN).
struct MVChangeset {
    QString origin; // the device id
    qint64 csn = 0;
    bool snapshot = false;
    QList<MVChangeRecord> records;
};

// Plaintext form of a list of changesets (what the output queue stores and what a changeset
// file holds once opened). QDataStream, Qt 6.4 format:
//   quint32 magic 0x4B4C4353 ("KLCS") | quint32 version 1 |
//   quint32 table count, per table: QString name, QStringList columns |
//   quint32 changeset count, per changeset: QString origin, qint64 csn, bool snapshot,
//     quint32 record count, per record: quint8 op, quint8 table, QString guid,
//       upsert: QVariantList values (in the table's listed columns) | delete: QString updated_at
// A reader maps columns by name, so tables that gain columns stay readable both ways.
class MVChangesetCodec {
public:
    static QByteArray encode(const QList<MVChangeset>& changesets);
    // False when the data is not a changeset list of a version this build reads.
    static bool decode(const QByteArray& data, QList<MVChangeset>* changesets);
};
