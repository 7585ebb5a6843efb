/*
 * Keeps an entry in step with its fields, attachments and category, in memory and in the database.
 * Each edit of the field list renumbers the fields, reports a change and emits fieldsChanged;
 * stored items taken out wait in the removed lists until writeRecord deletes their rows.
 * adoptField links a field back to its entry, so that a field turning dirty counts as a change of
 * the entry. Loading replaces the lists from the database without emitting fieldsChanged. Fetches
 * and searches are handed on to DMEntryFetch and DMEntrySearch.
 */
#include "platform/datamodel/DMEntry.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMChangeRelay.h"
#include "platform/datamodel/DMEntryFetch.h"
#include "platform/datamodel/DMEntryFieldValueDelegate.h"
#include "platform/datamodel/DMEntrySearch.h"
#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DataModelException.h"

DMEntry::DMEntry(int type, QObject* parent) : DataModel(parent), m_type(type) {
    // A new entry has nothing stored to load.
    m_loadedAssociations = true;
}

DMEntryPtr DMEntry::entryWithNote(const QString& text) {
    auto note = DMEntryPtr::create(EntryTypeNote);
    // Written past setName, so no signal goes out while the note is being built; setDirty below
    // marks it for saving.
    note->m_name = DMField::titleForText(text);
    auto field = DMFieldPtr::create(DMType::findOrCreateTypeWithName(QStringLiteral("Note"), DMModeNoteMode, false));
    field->setValue(text);
    note->addFieldObject(field);
    note->setDirty(true);
    return note;
}

DMEntryPtr DMEntry::entryWithCloudUser(const QString& email, const QString& password, const QString& hostname) {
    auto entry = DMEntryPtr::create(EntryTypeEntry);
    entry->m_name = QStringLiteral("Keyloft Cloud");
    // Fields land in the order of these calls: Email gets idx 0, Password 1 and, if there is a
    // host name, Website 2.
    const auto add = [&entry](const QString& label, int mode, bool masked, const QString& value) {
        auto field = DMFieldPtr::create(DMType::findOrCreateTypeWithName(label, mode, masked));
        field->setValue(value);
        entry->addFieldObject(field);
    };
    add(QStringLiteral("Email"), DMModeEmailMode, false, email);
    add(QStringLiteral("Password"), DMModePasswordMode, true, password);
    if (!hostname.isEmpty())
        add(QStringLiteral("Website"), DMModeURLMode, false, QStringLiteral("https://") + hostname);
    entry->setDirty(true);
    return entry;
}

void DMEntry::setType(int type) {
    assign(m_type, type, QStringLiteral("type"));
}

void DMEntry::setName(const QString& name) {
    if (!assign(m_name, name, QStringLiteral("name")))
        return;
    emit nameChanged(m_name);
    if (DMChangeRelay* relay = watchingRelay())
        emit relay->nameChanged(this);
}

void DMEntry::setFavorite(bool favorite) {
    if (!assign(m_favorite, favorite, QStringLiteral("is_favorite")))
        return;
    emit favoriteChanged(m_favorite);
    if (DMChangeRelay* relay = watchingRelay())
        emit relay->favoriteChanged(this, m_favorite);
}

void DMEntry::setImage(const QString& image) {
    assign(m_image, image, QStringLiteral("image"));
}

// Drops the cached category when the key differs, so that category() looks up the new one instead
// of returning the old.
void DMEntry::setCategory_id(const QString& categoryKey) {
    if (m_category && m_category->key() != categoryKey)
        m_category.reset();
    assign(m_categoryId, categoryKey, QStringLiteral("category_id"));
}

DMCategoryPtr DMEntry::category() const {
    // A key without a row gives null, which is not remembered: the next call queries again.
    if (!m_category && !m_categoryId.isEmpty())
        m_category = DMCategory::categoryWithKey(m_categoryId);
    return m_category;
}

void DMEntry::setCategory(const DMCategoryPtr& category) {
    setCategory_id(category ? category->key() : QString());
    // Keeping the object handed in saves category() a query, and works even if the category has no
    // row yet.
    m_category = category;
}

bool DMEntry::hasAttachments() const {
    // Before the attachments are loaded the list says nothing, so the flag taken from the fetched
    // row answers instead.
    return m_loadedAssociations ? !m_attachments.isEmpty() : m_hasAttachments;
}

// Emits only on a real change: adding a second attachment passes true again and stays silent.
void DMEntry::setHasAttachmentsFlag(bool has) {
    if (m_hasAttachments == has)
        return;
    m_hasAttachments = has;
    if (!notifyObservers())
        return;
    emit hasAttachmentsChanged(has);
    if (DMChangeRelay* relay = watchingRelay())
        emit relay->hasAttachmentsChanged(this, has);
}

QString DMEntry::applyAttribute(const QString& attribute, const QVariant& value) {
    if (attribute == QLatin1String("name"))
        setName(value.toString());
    else if (attribute == QLatin1String("is_favorite"))
        setFavorite(value.toBool());
    else if (attribute == QLatin1String("type"))
        setType(value.toInt());
    else if (attribute == QLatin1String("image"))
        setImage(value.toString());
    else if (attribute == QLatin1String("category_id"))
        setCategory_id(value.toString());
    else
        return {};
    return attribute;
}

// Fields.

void DMEntry::adoptField(const DMFieldPtr& field) {
    // The lambda below holds the plain pointer: a shared one, stored in the field's own
    // connection, would keep the field alive for good.
    DMField* raw = field.data();
    // Only the turn to dirty is passed on; a field becoming clean after its save must not count as
    // a new change of the entry.
    connect(raw, &DataModel::dirtyChanged, this, [this](bool dirty) {
        if (dirty)
            changed(QStringLiteral("fields"), {}, {});
    });
    connect(raw, &DMField::valueChanged, this, [this, raw]() {
        if (!m_fieldDelegate)
            return;
        // The index is looked up when the value changes, since moves and removals shift it after
        // the field was adopted.
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields.at(i).data() == raw)
                m_fieldDelegate->entryFieldChangedAtIndex(this, raw, i);
    });
}

void DMEntry::renumberFields() {
    // Ties idx to the list position and the fields to this entry's key. Every change of order or
    // membership has to end here, or the display order read back by idx would differ.
    for (int i = 0; i < m_fields.size(); ++i) {
        m_fields.at(i)->setEntry_id(key());
        m_fields.at(i)->setIdx(i);
    }
}

void DMEntry::setFields(const QList<DMFieldPtr>& fields) {
    // Runs against the old list, before it is replaced. Kept fields are disconnected too, because
    // adoptField connects them again below and would otherwise double their signals. Example:
    // going from stored A, B to B, C puts A on the removed list, and B and C get idx 0 and 1.
    for (const DMFieldPtr& old : std::as_const(m_fields)) {
        disconnect(old.data(), nullptr, this, nullptr);
        if (!fields.contains(old) && !old->isNewRecord())
            m_removedFields << old;
    }
    m_fields = fields;
    for (const DMFieldPtr& field : fields)
        adoptField(field);
    renumberFields();
    changed(QStringLiteral("fields"), {}, {});
    emit fieldsChanged();
}

void DMEntry::addFieldObject(const DMFieldPtr& field) {
    insertFieldObject(field, int(m_fields.size()));
}

void DMEntry::insertFieldObject(const DMFieldPtr& field, int index) {
    if (!field)
        return;
    // An index out of range is clamped: with two fields, -1 inserts at 0 and 9 appends at 2.
    m_fields.insert(qBound(0, index, int(m_fields.size())), field);
    // A field that returns before a save must leave the removed list, or writeRecord would delete
    // its row.
    m_removedFields.removeAll(field);
    adoptField(field);
    renumberFields();
    changed(QStringLiteral("fields"), {}, {});
    emit fieldsChanged();
}

void DMEntry::removeFieldObjectAtIndex(int index) {
    if (index < 0 || index >= m_fields.size())
        return;
    const DMFieldPtr field = m_fields.takeAt(index);
    // The caller may still hold the field for an undo, and its later edits must no longer reach
    // this entry.
    disconnect(field.data(), nullptr, this, nullptr);
    // A field that was never saved has no row to delete, so it is simply let go.
    if (!field->isNewRecord())
        m_removedFields << field;
    renumberFields();
    changed(QStringLiteral("fields"), {}, {});
    emit fieldsChanged();
}

void DMEntry::restoreFieldObject(const DMFieldPtr& field, int index) {
    if (!field)
        return;
    // A stored field missing from the removed list means a save has already deleted its row;
    // marked unstored, it is inserted again rather than updated. The test has to come before
    // insertFieldObject, which takes the field off that list.
    if (!m_removedFields.contains(field) && !field->isNewRecord())
        field->markUnstored();
    insertFieldObject(field, index);
}

void DMEntry::moveField(int from, int to) {
    if (from < 0 || from >= m_fields.size() || to < 0 || to >= m_fields.size() || from == to)
        return;
    // `to` is the position after the move: 0 to 2 turns A, B, C into B, C, A.
    m_fields.move(from, to);
    renumberFields();
    changed(QStringLiteral("fields"), {}, {});
    emit fieldsChanged();
}

DMFieldPtr DMEntry::noteField() const {
    for (const DMFieldPtr& field : m_fields)
        if (field->isNote())
            return field;
    // Without a field of note type the first field stands in; null comes back only when there are
    // no fields.
    return m_fields.isEmpty() ? DMFieldPtr() : m_fields.first();
}

// Attachments.

void DMEntry::addAttachment(const DMFileAttachmentPtr& attachment) {
    if (!attachment)
        return;
    attachment->setEntry_id(key());
    // Taken before the append, so the size is the new last index: the third attachment gets 2.
    attachment->setIdx(int(m_attachments.size()));
    m_attachments << attachment;
    m_removedAttachments.removeAll(attachment);
    changed(QStringLiteral("attachments"), {}, {});
    setHasAttachmentsFlag(true);
}

void DMEntry::removeAttachment(const DMFileAttachmentPtr& attachment) {
    // Zero removed means the attachment was not in the list, and nothing is reported as changed.
    if (!m_attachments.removeAll(attachment))
        return;
    if (!attachment->isNewRecord())
        m_removedAttachments << attachment;
    // Closes the gap: with 0, 1, 2 and the middle one removed, the last goes from 2 to 1.
    for (int i = 0; i < m_attachments.size(); ++i)
        m_attachments.at(i)->setIdx(i);
    changed(QStringLiteral("attachments"), {}, {});
    setHasAttachmentsFlag(!m_attachments.isEmpty());
}

// Loading.

DMEntryPtr DMEntry::fromRow(const QVariantMap& row) {
    return DMEntryFetch::fromRow(row);
}

// Takes over the row's values without name or favorite signals and leaves fields and attachments
// alone. The cached category survives only if the category id is unchanged.
void DMEntry::applyBase(const DMEntry& other) {
    m_type = other.m_type;
    m_name = other.m_name;
    if (m_categoryId != other.m_categoryId)
        m_category.reset();
    m_categoryId = other.m_categoryId;
    m_favorite = other.m_favorite;
    m_image = other.m_image;
    m_touchedAt = other.m_touchedAt;
    m_hasAttachments = other.m_hasAttachments;
    setStamps(other.created_at(), other.updated_at());
    markStored();
}

void DMEntry::loadBase() {
    const DMEntryPtr stored = entryWithKey(key());
    if (!stored)
        throw DataModelException(DataModelException::NotFound, QStringLiteral("No such entry."));
    applyBase(*stored);
}

void DMEntry::loadAssociations() {
    // Unsaved field edits and pending removals are discarded here. Old fields may live on
    // elsewhere, so they are cut off from this entry before the list lets go of them.
    for (const DMFieldPtr& old : std::as_const(m_fields))
        disconnect(old.data(), nullptr, this, nullptr);
    m_fields.clear();
    m_removedFields.clear();
    // The id settles the order of fields that share an idx, so repeated loads agree.
    const SqlRows rows = DMSql::rows(
        DMField::selectStatement() + QStringLiteral(" WHERE f.entry_id = ? ORDER BY f.idx, f.id;"), {key()});
    for (const SqlRow& row : rows) {
        const DMFieldPtr field = DMField::fromRow(row);
        m_fields << field;
        adoptField(field);
    }
    m_attachments = DMFileAttachment::attachmentsForEntry(key());
    m_removedAttachments.clear();
    // Set directly rather than through setHasAttachmentsFlag, so loading emits no
    // hasAttachmentsChanged.
    m_hasAttachments = !m_attachments.isEmpty();
    m_loadedAssociations = true;
}

void DMEntry::load() {
    // The base goes first: if the row is gone it throws, and the fields in memory are still
    // untouched.
    loadBase();
    loadAssociations();
}

// Touches and matching.

void DMEntry::updateTouchedHistory() {
    // An unsaved entry has no row for the history to refer to.
    if (isNewRecord())
        return;
    const QString now = timestampNow();
    // Keeps one row per entry: a first touch inserts it, a later one overwrites its time. This is
    // written at once, without save() and without marking the entry dirty.
    DMSql::exec(QStringLiteral("INSERT INTO entry_touches (entry_id, touched_at) VALUES (?, ?) "
                               "ON CONFLICT (entry_id) DO UPDATE SET touched_at = excluded.touched_at;"),
                {key(), now});
    if (m_touchedAt == now)
        return;
    m_touchedAt = now;
    if (notifyObservers())
        emit touchedDateChanged(touchedDate());
}

int DMEntry::firstIndexMatchOfFieldLikeText(const QString& text) const {
    // Every string contains the empty one, so without this check an empty search would match the
    // first field.
    if (text.isEmpty())
        return -1;
    // List order decides, not the kind of match: a label hit in field 0 beats a value hit in field
    // 1. A field without a type is matched by its value alone.
    for (int i = 0; i < m_fields.size(); ++i) {
        const DMFieldPtr& field = m_fields.at(i);
        if (field->value().contains(text, Qt::CaseInsensitive) ||
            (field->type() && field->type()->name().contains(text, Qt::CaseInsensitive)))
            return i;
    }
    return -1;
}

DMEntryPtr DMEntry::copy() {
    if (!m_loadedAssociations)
        loadAssociations();
    auto twin = DMEntryPtr::create(m_type);
    twin->m_name = m_name;
    twin->m_favorite = m_favorite;
    twin->m_image = m_image;
    twin->m_categoryId = m_categoryId;
    twin->m_category = m_category;
    // Adding through the twin's own methods gives the copies its key, their positions and the
    // connections back to it. The touched time is not carried over.
    for (const DMFieldPtr& field : std::as_const(m_fields))
        twin->addFieldObject(field->copy());
    for (const DMFileAttachmentPtr& attachment : std::as_const(m_attachments))
        twin->addAttachment(attachment->copy());
    twin->setDirty(true);
    return twin;
}

// Writing.

void DMEntry::writeRecord() {
    // The entry's own row is written before its fields and attachments, which refer to it by key.
    // An empty category or image goes in as NULL, and an update leaves created_at as it was.
    if (isNewRecord())
        DMSql::exec(QStringLiteral("INSERT INTO entries (id, type, name, category_id, is_favorite, image, "
                                   "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?);"),
                    {key(), m_type, m_name, m_categoryId.isEmpty() ? QVariant() : QVariant(m_categoryId),
                     m_favorite ? 1 : 0, m_image.isEmpty() ? QVariant() : QVariant(m_image), created_at(),
                     updated_at()});
    else
        DMSql::exec(QStringLiteral("UPDATE entries SET type = ?, name = ?, category_id = ?, is_favorite = ?, "
                                   "image = ?, updated_at = ? WHERE id = ?;"),
                    {m_type, m_name, m_categoryId.isEmpty() ? QVariant() : QVariant(m_categoryId), m_favorite ? 1 : 0,
                     m_image.isEmpty() ? QVariant() : QVariant(m_image), updated_at(), key()});
    // Rows of removed items go by key before the remaining ones are saved; emptying the lists
    // keeps the next save from deleting them again.
    for (const DMFieldPtr& field : std::as_const(m_removedFields))
        DMSql::exec(QStringLiteral("DELETE FROM fields WHERE id = ?;"), {field->key()});
    for (const DMFileAttachmentPtr& attachment : std::as_const(m_removedAttachments))
        DMSql::exec(QStringLiteral("DELETE FROM attachments WHERE id = ?;"), {attachment->key()});
    m_removedFields.clear();
    m_removedAttachments.clear();
    renumberFields();
    // Fields and attachments are all passed to saveInOwner, dirty or not, unlike a category, which
    // checks its entries first.
    for (const DMFieldPtr& field : std::as_const(m_fields))
        field->saveInOwner();
    for (const DMFileAttachmentPtr& attachment : std::as_const(m_attachments)) {
        attachment->setEntry_id(key());
        attachment->saveInOwner();
    }
}

void DMEntry::deleteOwned() {
    // Deletes by entry key rather than from the lists, so it also reaches rows of an entry whose
    // associations were not loaded.
    DMSql::exec(QStringLiteral("DELETE FROM fields WHERE entry_id = ?;"), {key()});
    DMSql::exec(QStringLiteral("DELETE FROM attachments WHERE entry_id = ?;"), {key()});
    DMSql::exec(QStringLiteral("DELETE FROM entry_touches WHERE entry_id = ?;"), {key()});
}

// Fetches.

QList<DMEntryPtr> DMEntry::getEntriesWithSQL(const QString& sql, const QVariantList& params) {
    return DMEntryFetch::entriesWithSQL(sql, params);
}

QList<DMEntryPtr> DMEntry::getEntriesWhere(const QString& condition) {
    return DMEntryFetch::entriesWhere(condition);
}

DMEntryPtr DMEntry::entryWithKey(const QString& key) {
    return DMEntryFetch::entryWithKey(key);
}

QList<DMEntryPtr> DMEntry::getEntries() {
    return DMEntryFetch::entries();
}

QList<DMEntryPtr> DMEntry::getFavorites() {
    return DMEntryFetch::favorites();
}

QList<DMEntryPtr> DMEntry::getRecentEntries() {
    return DMEntryFetch::recentEntries();
}

qint64 DMEntry::count() {
    return DMEntryFetch::count();
}

QList<DMEntryPtr> DMEntry::searchEntriesForStringByFavorite(const QString& text, bool withinEntries, bool fields,
                                                            bool labels) {
    return DMEntrySearch::entriesForString(text, withinEntries, fields, labels);
}

QList<DMEntryPtr> DMEntry::searchEntriesForStringByFavoriteNoNotesExcludingEmptyEntries(const QString& text) {
    return DMEntrySearch::entriesNoNotesExcludingEmptyEntries(text);
}
