#include "MainWindowFixture.h"

#include "DMSql.h"

DMCategoryPtr MainWindowFixture::makeCategory(const QString& name) {
    auto category = DMCategoryPtr::create();
    category->setName(name);
    category->save();
    return category;
}

DMEntryPtr MainWindowFixture::makeEntry(const QString& name, const DMCategoryPtr& category, int type, bool favorite) {
    auto entry = DMEntryPtr::create(type);
    entry->setName(name);
    entry->setIs_favorite(favorite);
    entry->setCategory(category);
    entry->setEndSessionWhenSaving(false);
    entry->save();
    return entry;
}

void MainWindowFixture::setUpdatedAt(const DMEntryPtr& entry, const QString& modifier) {
    if (modifier.isEmpty())
        DMSql::exec(QStringLiteral("UPDATE entries SET updated_at = NULL WHERE id = ?;"), {entry->key()});
    else
        DMSql::exec(QStringLiteral("UPDATE entries SET updated_at = datetime('now', ?) WHERE id = ?;"),
                    {modifier, entry->key()});
}

int MainWindowFixture::rowCount(const QString& table) {
    return int(DMSql::count(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table)));
}
