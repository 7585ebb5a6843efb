/*
 * Reads and writes category rows and carries their entries along. Fetches turn SQL rows into
 * objects through fromRow, which leaves the entries unloaded until loadAssociations runs. On
 * saving, writeRecord puts down the category row and then its dirty entries, unless
 * saveWithoutAssociations has switched the second step off through m_writeAssociations. The
 * setters go through assign and signal only when it reports a change, whereas loading fills the
 * members directly, without a name or image signal.
 */
#include "platform/datamodel/DMCategory.h"

#include "platform/datamodel/DMChangeRelay.h"
#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DataModelException.h"

#include <QMutex>

namespace {
// The SELECTs are read back by column name, but the INSERT in writeRow binds by position, so its
// five values must follow this order.
const QString kColumns = QStringLiteral("id, name, image, created_at, updated_at");
// Makes look-up and creation by name one step across threads; otherwise two threads could both
// find no row and insert the same name twice.
QMutex g_createMutex;
} // namespace

DMCategory::DMCategory(QObject* parent) : DataModel(parent), m_image(DefaultImage) {
    // A new category has no stored entries, so copy() need not query for them; fromRow turns this
    // off again.
    m_loadedAssociations = true;
}

void DMCategory::setName(const QString& name) {
    if (!assign(m_name, name, QStringLiteral("name")))
        return;
    emit nameChanged(m_name);
    if (DMChangeRelay* relay = watchingRelay())
        emit relay->nameChanged(this);
}

void DMCategory::setImage(const QString& image) {
    if (assign(m_image, image, QStringLiteral("image")))
        emit imageChanged(m_image);
}

// Returns the attribute's name when it is handled here, and an empty string for an unknown one.
QString DMCategory::applyAttribute(const QString& attribute, const QVariant& value) {
    if (attribute == QLatin1String("name"))
        setName(value.toString());
    else if (attribute == QLatin1String("image"))
        setImage(value.toString());
    else
        return {};
    return attribute;
}

DMCategoryPtr DMCategory::fromRow(const QVariantMap& row) {
    auto category = DMCategoryPtr::create();
    category->setKeyInternal(row.value(QStringLiteral("id")).toString());
    category->m_name = row.value(QStringLiteral("name")).toString();
    category->m_image = row.value(QStringLiteral("image")).toString();
    category->setStamps(row.value(QStringLiteral("created_at")).toString(),
                        row.value(QStringLiteral("updated_at")).toString());
    category->m_loadedAssociations = false;
    category->markStored();
    return category;
}

// Reads the row into a second object and copies its values over, so a missing row throws before
// any member changes. The entries in memory are then replaced, along with unsaved edits in the
// list.
void DMCategory::load() {
    const DMCategoryPtr stored = categoryWithKey(key());
    if (!stored)
        throw DataModelException(DataModelException::NotFound, QStringLiteral("No such category."));
    m_name = stored->m_name;
    m_image = stored->m_image;
    setStamps(stored->created_at(), stored->updated_at());
    markStored();
    loadAssociations();
}

void DMCategory::loadAssociations() {
    m_entries =
        DMEntry::getEntriesWithSQL(QStringLiteral("SELECT %1 WHERE e.category_id = ?;").arg(DMEntrySelect), {key()});
    m_loadedAssociations = true;
}

QList<DMCategoryPtr> DMCategory::getCategories() {
    QList<DMCategoryPtr> categories;
    for (const SqlRow& row : DMSql::rows(QStringLiteral("SELECT %1 FROM categories;").arg(kColumns)))
        categories << fromRow(row);
    return categories;
}

DMCategoryPtr DMCategory::categoryWithKey(const QString& key) {
    const SqlRows rows = DMSql::rows(QStringLiteral("SELECT %1 FROM categories WHERE id = ?;").arg(kColumns), {key});
    return rows.isEmpty() ? DMCategoryPtr() : fromRow(rows.first());
}

DMCategoryPtr DMCategory::categoryWithName(const QString& name) {
    // The thread's own transaction first: another thread's transaction is waited for before
    // the lock is taken, never while it is held.
    DMTransaction transaction;
    QMutexLocker lock(&g_createMutex);
    // If several rows carry the name, the oldest wins and the id settles equal times, so repeated
    // calls agree on one category.
    const SqlRows rows = DMSql::rows(
        QStringLiteral("SELECT %1 FROM categories WHERE name = ? ORDER BY created_at, id LIMIT 1;").arg(kColumns),
        {name});
    if (!rows.isEmpty())
        return fromRow(rows.first());
    auto category = DMCategoryPtr::create();
    // The name bypasses setName, so the record has to be marked dirty by hand, which also covers
    // an empty name.
    category->m_name = name;
    category->setEndSessionWhenSaving(false);
    category->setDirty(true);
    category->save();
    category->setEndSessionWhenSaving(true);
    transaction.commit();
    return category;
}

qint64 DMCategory::count() {
    return DMSql::count(QStringLiteral("SELECT COUNT(*) FROM categories;"));
}

// The flag goes back up on failure as well; left down, later calls of save() would silently skip
// the entries.
void DMCategory::saveWithoutAssociations() {
    m_writeAssociations = false;
    try {
        save();
    } catch (...) {
        m_writeAssociations = true;
        throw;
    }
    m_writeAssociations = true;
}

void DMCategory::writeRow() {
    // An empty icon name is stored as NULL, which fromRow reads back as an empty string.
    const QVariant image = m_image.isEmpty() ? QVariant() : QVariant(m_image);
    if (isNewRecord())
        DMSql::exec(QStringLiteral("INSERT INTO categories (%1) VALUES (?, ?, ?, ?, ?);").arg(kColumns),
                    {key(), m_name, image, created_at(), updated_at()});
    else
        DMSql::exec(QStringLiteral("UPDATE categories SET name = ?, image = ?, updated_at = ? WHERE id = ?;"),
                    {m_name, image, updated_at(), key()});
}

void DMCategory::writeRecord() {
    writeRow();
    if (!m_writeAssociations)
        return;
    // Only entries in memory are looked at: with the list not loaded it is empty, and stored
    // entries stay as they are.
    for (const DMEntryPtr& entry : std::as_const(m_entries))
        if (entry->isDirty())
            entry->saveInOwner();
}

void DMCategory::deleteOwned() {
    // A category goes with its entries and everything they hold.
    const QString sub = QStringLiteral("(SELECT id FROM entries WHERE category_id = ?)");
    // The subquery finds the children through the entries table, so the entries must go last;
    // deleted first, they would leave it nothing to match.
    DMSql::exec(QStringLiteral("DELETE FROM fields WHERE entry_id IN %1;").arg(sub), {key()});
    DMSql::exec(QStringLiteral("DELETE FROM attachments WHERE entry_id IN %1;").arg(sub), {key()});
    DMSql::exec(QStringLiteral("DELETE FROM entry_touches WHERE entry_id IN %1;").arg(sub), {key()});
    DMSql::exec(QStringLiteral("DELETE FROM entries WHERE category_id = ?;"), {key()});
    m_entries.clear();
}

DMCategoryPtr DMCategory::copy() {
    if (!m_loadedAssociations)
        loadAssociations();
    auto twin = DMCategoryPtr::create();
    twin->m_name = m_name;
    twin->m_image = m_image;
    for (const DMEntryPtr& entry : std::as_const(m_entries)) {
        const DMEntryPtr entryCopy = entry->copy();
        // The entry copy still carries the original's category id and cached category; this points
        // it at the twin and drops that cache.
        entryCopy->setCategory_id(twin->key());
        twin->m_entries << entryCopy;
    }
    twin->setDirty(true);
    return twin;
}
