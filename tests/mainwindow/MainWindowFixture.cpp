/*
 * Fills the test database and changes or counts its rows. Categories and entries are saved as soon
 * as they are made, so addField() and setUpdatedAt() can build on an entry that already has its
 * row. Timestamps and counts go through plain SQL, past the entry objects.
 */
#include "MainWindowFixture.h"

#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DMType.h"

QStringList entryNames(const QList<DMEntryPtr>& entries) {
    QStringList out;
    for (const DMEntryPtr& entry : entries)
        out.append(entry->name());
    return out;
}

DMCategoryPtr MainWindowFixture::makeCategory(const QString& name) {
    auto category = DMCategoryPtr::create();
    category->setName(name);
    category->save();
    return category;
}

DMEntryPtr MainWindowFixture::makeEntry(const QString& name, const DMCategoryPtr& category, int type, bool favorite) {
    auto entry = DMEntryPtr::create(type);
    entry->setName(name);
    entry->setFavorite(favorite);
    entry->setCategory(category);
    entry->setEndSessionWhenSaving(false);
    entry->save();
    return entry;
}

void MainWindowFixture::setUpdatedAt(const DMEntryPtr& entry, const QString& modifier) {
    // NULL needs a statement of its own, because the other one always computes a date from the
    // current time.
    if (modifier.isEmpty())
        DMSql::exec(QStringLiteral("UPDATE entries SET updated_at = NULL WHERE id = ?;"), {entry->key()});
    else
        DMSql::exec(QStringLiteral("UPDATE entries SET updated_at = datetime('now', ?) WHERE id = ?;"),
                    {modifier, entry->key()});
}

int MainWindowFixture::rowCount(const QString& table) {
    // SQL placeholders stand for values and not for table names, so the name is put into the text.
    return int(DMSql::count(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table)));
}

void MainWindowFixture::addField(const DMEntryPtr& entry, const QString& label, const QString& value) {
    auto field = DMFieldPtr::create();
    field->setType(DMType::findOrCreateTypeWithName(label, 0, false));
    field->setValue(value);
    entry->addFieldObject(field);
    entry->setEndSessionWhenSaving(false);
    entry->save();
}
