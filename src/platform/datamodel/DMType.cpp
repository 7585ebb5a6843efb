/*
 * Stores labels in the types table and finds them by key, or by name with mode and masking. Single
 * lookups go through findOne, which builds the record with fromRow; those that must return a label
 * wrap it in findOrCreate, which saves a new one when nothing matches. The table has no unique
 * constraint on names, so uniqueness rests on that path with its transaction and lock. Deleting a
 * label deletes its fields too, so a merge has to move them first.
 */
#include "platform/datamodel/DMType.h"

#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DataModelException.h"

#include <QMutex>

#include <functional>

namespace {
const QString kColumns = QStringLiteral("t.id, t.name, t.mode, t.is_masked, t.created_at, t.updated_at");
// Find-or-create must not race itself into two labels of one name.
QRecursiveMutex g_createMutex;

DMTypePtr findOrCreate(const std::function<DMTypePtr()>& find, const QString& name, int mode, bool masked) {
    // The thread's own transaction first: another thread's transaction is waited for before
    // the lock is taken, never while it is held.
    DMTransaction transaction;
    // On the found path the lock goes before the transaction, which has written nothing and has
    // nothing to undo. On the create path a transaction opened here commits while the lock is
    // held, so the next thread to get it finds the new label.
    QMutexLocker lock(&g_createMutex);
    if (DMTypePtr found = find())
        return found;
    DMTypePtr made = DMType::createTypeNamed(name, mode, masked);
    transaction.commit();
    return made;
}
} // namespace

DMType::DMType(QObject* parent) : DataModel(parent) {}

void DMType::setName(const QString& name) {
    if (assign(m_name, name, QStringLiteral("name")))
        emit nameChanged(m_name);
}

void DMType::setMode(int mode) {
    if (assign(m_mode, mode, QStringLiteral("mode")))
        emit modeChanged(m_mode);
}

void DMType::setMasked(bool masked) {
    if (assign(m_masked, masked, QStringLiteral("is_masked")))
        emit maskedChanged(m_masked);
}

// Returns the column name that updateAttribute puts into its SQL, so just these three names can
// get there; an empty result makes it throw.
QString DMType::applyAttribute(const QString& attribute, const QVariant& value) {
    if (attribute == QLatin1String("name"))
        setName(value.toString());
    else if (attribute == QLatin1String("mode"))
        setMode(value.toInt());
    else if (attribute == QLatin1String("is_masked"))
        setMasked(value.toBool());
    else
        return {};
    return attribute;
}

void DMType::setupUsageCount() {
    m_frequency = getCountForType(*this);
}

bool DMType::isLaunchable() const {
    return m_mode == DMModeURLMode || m_mode == DMModeEmailMode || m_mode == DMModePhoneMode;
}

// Sets the members directly, past the setters, so nameChanged and the like are not emitted. With
// prefix "type_" it reads type_id, type_name and so on; a row without a frequency column gives 0.
DMTypePtr DMType::fromRow(const QVariantMap& row, const QString& prefix) {
    auto type = DMTypePtr::create();
    type->setKeyInternal(row.value(prefix + QStringLiteral("id")).toString());
    type->m_name = row.value(prefix + QStringLiteral("name")).toString();
    type->m_mode = row.value(prefix + QStringLiteral("mode")).toInt();
    type->m_masked = row.value(prefix + QStringLiteral("is_masked")).toInt() != 0;
    type->m_frequency = row.value(prefix + QStringLiteral("frequency")).toInt();
    type->setStamps(row.value(prefix + QStringLiteral("created_at")).toString(),
                    row.value(prefix + QStringLiteral("updated_at")).toString());
    type->markStored();
    return type;
}

// Replaces unsaved edits with the stored values without emitting nameChanged, modeChanged or
// maskedChanged; frequency keeps its old value.
void DMType::load() {
    DMTypePtr stored = typeWithKey(key());
    if (!stored)
        throw DataModelException(DataModelException::NotFound, QStringLiteral("No such label."));
    m_name = stored->m_name;
    m_mode = stored->m_mode;
    m_masked = stored->m_masked;
    setStamps(stored->created_at(), stored->updated_at());
    markStored();
}

QList<DMTypePtr> DMType::getTypes() {
    QList<DMTypePtr> types;
    // Counting in a subquery keeps labels that no field carries, with frequency 0.
    const SqlRows rows =
        DMSql::rows(QStringLiteral("SELECT %1, (SELECT COUNT(*) FROM fields f WHERE f.type_id = t.id) AS frequency "
                                   "FROM types t;")
                        .arg(kColumns));
    for (const SqlRow& row : rows)
        types << fromRow(row);
    return types;
}

// The condition becomes part of the SQL text and names its columns through the alias t; values
// belong in params. Among several matches the oldest wins, and the key settles equal stamps, which
// are exact only to the second.
DMTypePtr DMType::findOne(const QString& condition, const QVariantList& params) {
    const SqlRows rows = DMSql::rows(
        QStringLiteral("SELECT %1 FROM types t WHERE %2 ORDER BY t.created_at, t.id LIMIT 1;").arg(kColumns, condition),
        params);
    return rows.isEmpty() ? DMTypePtr() : fromRow(rows.first());
}

DMTypePtr DMType::typeWithKey(const QString& key) {
    return findOne(QStringLiteral("t.id = ?"), {key});
}

DMTypePtr DMType::typeWithName(const QString& name) {
    return findOrCreate([&] { return findOne(QStringLiteral("t.name = ?"), {name}); }, name, DMModePlainText, false);
}

DMTypePtr DMType::typeWithName(const QString& name, bool masked) {
    return findOrCreate(
        [&] {
            return findOne(QStringLiteral("t.name = ? AND t.is_masked = ?"), {name, masked ? 1 : 0});
        },
        name, DMModePlainText, masked);
}

DMTypePtr DMType::typeIfExistsWithName(const QString& name, int mode, bool masked) {
    return findOne(QStringLiteral("t.name = ? AND t.mode = ? AND t.is_masked = ?"), {name, mode, masked ? 1 : 0});
}

// All three properties must match, so a label of the same name with another mode does not count
// and a second one is made.
DMTypePtr DMType::findOrCreateTypeWithName(const QString& name, int mode, bool masked) {
    return findOrCreate([&] { return typeIfExistsWithName(name, mode, masked); }, name, mode, masked);
}

DMTypePtr DMType::createTypeNamed(const QString& name, int mode, bool masked) {
    auto type = DMTypePtr::create();
    type->m_name = name;
    type->m_mode = mode;
    type->m_masked = masked;
    type->setEndSessionWhenSaving(false);
    // The members were set past the setters, and save() does nothing on a record that is not
    // dirty.
    type->setDirty(true);
    type->save();
    type->setEndSessionWhenSaving(true);
    return type;
}

int DMType::getCountForType(const DMType& type) {
    return int(DMSql::count(QStringLiteral("SELECT COUNT(*) FROM fields WHERE type_id = ?;"), {type.key()}));
}

void DMType::mergeLabel(DMType& from, DMType& into) {
    // Merging a label into itself would delete it together with its fields.
    if (from.key() == into.key())
        return;
    DMTransaction transaction;
    // Must come before destroy, whose deleteOwned removes the fields that still carry the old
    // label. destroy joins this transaction, so the move and the deletion take effect together.
    DMSql::exec(QStringLiteral("UPDATE fields SET type_id = ?, updated_at = ? WHERE type_id = ?;"),
                {into.key(), timestampNow(), from.key()});
    from.destroy();
    transaction.commit();
}

void DMType::writeRecord() {
    if (isNewRecord())
        DMSql::exec(QStringLiteral("INSERT INTO types (id, name, mode, is_masked, created_at, updated_at) "
                                   "VALUES (?, ?, ?, ?, ?, ?);"),
                    {key(), m_name, m_mode, m_masked ? 1 : 0, created_at(), updated_at()});
    else
        DMSql::exec(QStringLiteral("UPDATE types SET name = ?, mode = ?, is_masked = ?, updated_at = ? WHERE id = ?;"),
                    {m_name, m_mode, m_masked ? 1 : 0, updated_at(), key()});
}

void DMType::deleteOwned() {
    // A label goes with the fields that carry it.
    DMSql::exec(QStringLiteral("DELETE FROM fields WHERE type_id = ?;"), {key()});
}
