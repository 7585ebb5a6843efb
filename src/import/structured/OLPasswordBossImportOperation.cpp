/*
 * Turns the decoded folders and items of an export into categories and entries within one
 * transaction. importFile() goes through the folders first, saving a category for each and filling
 * a map from folder identifier to full path; importItem() then needs that complete map to place
 * each item. folderPath() reports a broken folder tree by throwing, and nothing here catches it,
 * so such a file never reaches commitTransaction().
 */
#include "import/structured/OLPasswordBossImportOperation.h"

#include "import/ImportException.h"
#include "platform/datamodel/KeyloftCSVFormat.h"
#include "platform/foundation/Logging.h"
#include "import/structured/PasswordBossExport.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace {
// Shared by both failures of folderPath(), which therefore differ only in their message.
const QString FolderException = QStringLiteral("PasswordBossFolderException");
} // namespace

OLPasswordBossImportOperation::OLPasswordBossImportOperation(const QUrl& importURL) : ImportOperationBase(importURL) {
    setName(operationName());
}

QString OLPasswordBossImportOperation::operationName() const {
    return QCoreApplication::translate("OLPasswordBossImportOperation", "Import PasswordBoss JSON");
}

// Keys are compared exactly, with case: "notes" becomes "note", but "Notes" is returned as it
// stands. "name" and "favorite" give no field because importItem() sets them on the entry itself.
// Two keys map to "phone", so an item that has both gets two phone fields.
std::optional<QString> OLPasswordBossImportOperation::labelNameForKey(const QString& key) {
    if (key == QLatin1String("name") || key == QLatin1String("favorite") || key == QLatin1String("type"))
        return std::nullopt;
    if (key == QLatin1String("notes"))
        return QStringLiteral("note");
    if (key == QLatin1String("bank_phone") || key == QLatin1String("phoneNumber"))
        return QStringLiteral("phone");
    return key;
}

// Climbs from the folder to its top-level ancestor, putting each parent's name in front: "Inner"
// with parent "Top" gives "Inner", then "Top/Inner". A folder without a parent gives its own name.
QString OLPasswordBossImportOperation::folderPath(const PasswordBossFolder& folder,
                                                  const QList<PasswordBossFolder>& folders) {
    QStringList names{folder.name()};
    // Holds addresses, not identifiers, so `folders` must not change during the walk. If A names B
    // as parent and B names A, the second step meets A again and throws; a folder that names
    // itself throws at the first step. Without this set the loop would not end.
    QSet<const PasswordBossFolder*> visited{&folder};
    const PasswordBossFolder* current = &folder;
    while (current->parent()) {
        const PasswordBossFolder* parent = nullptr;
        // The first folder in file order wins if an identifier occurs twice.
        for (const PasswordBossFolder& candidate : folders) {
            if (candidate.identifier() == *current->parent()) {
                parent = &candidate;
                break;
            }
        }
        if (!parent)
            throw ImportException(FolderException,
                                  QCoreApplication::translate("OLPasswordBossImportOperation",
                                                              "A folder names a parent folder that the file does "
                                                              "not hold."));
        if (visited.contains(parent))
            throw ImportException(FolderException,
                                  QCoreApplication::translate("OLPasswordBossImportOperation",
                                                              "The parent folders of a folder form a loop."));
        visited.insert(parent);
        names.prepend(parent->name());
        current = parent;
    }
    return names.join(u'/');
}

void OLPasswordBossImportOperation::importFile() {
    Error error;
    const std::optional<PasswordBossExport> data =
        PasswordBossExport::loadExportFromFile(importURL().toLocalFile(), &error);
    if (!data) {
        qCWarning(lcImport, "Unable to decode PasswordBoss JSON data, perhaps the format has changed? Error: %s",
                  qUtf8Printable(error.toString()));
        return postError(error);
    }
    beginTransaction();
    // An absent list counts as empty, here and for the items below, so a file with neither still
    // completes.
    const QList<PasswordBossFolder> folders = data->folders().value_or(QList<PasswordBossFolder>());
    QHash<QString, QString> folderPaths;
    for (const PasswordBossFolder& folder : folders) {
        const QString path = folderPath(folder, folders);
        const DMCategoryPtr category = DMCategory::categoryWithName(path);
        // Saved here because saving an entry does not save its category; a folder without items
        // gets its category too.
        category->save();
        folderPaths.insert(folder.identifier(), path);
    }
    const QList<PasswordBossItem> items = data->items().value_or(QList<PasswordBossItem>());
    postMaximum(float(items.size()));
    for (const PasswordBossItem& item : items)
        importItem(item, folderPaths);
    commitTransaction();
    postCompleted();
}

void OLPasswordBossImportOperation::importItem(const PasswordBossItem& item,
                                               const QHash<QString, QString>& folderPaths) {
    const std::optional<PasswordBossIdentifier>& identifiers = item.identifiers();
    auto identifier = [&](const QString& key) { return identifiers ? identifiers->objectForKey(key) : std::nullopt; };
    auto entry = DMEntryPtr::create();
    // The item's own name wins over the "name" identifier, even when it is present but empty. With
    // neither, the entry's name is not set.
    if (const std::optional<QString> name = item.name() ? item.name() : identifier(QStringLiteral("name")))
        entry->setName(*name);

    // A folder that no folder of the file has gives no category name, whatever the type.
    const std::optional<QString> categoryName =
        item.folder()
            ? (folderPaths.contains(*item.folder()) ? std::optional(folderPaths.value(*item.folder())) : std::nullopt)
            : item.type();
    // The category is looked up only; the save of the entry does not save it.
    const DMCategoryPtr category = categoryName ? DMCategory::categoryWithName(*categoryName) : DMCategoryPtr();
    entry->setFavorite(KeyloftCSVFormat::favoriteValue(identifier(QStringLiteral("favorite")).value_or(QString())));

    QList<DMFieldPtr> fields;
    QStringList keys = identifiers ? identifiers->allKeys() : QStringList();
    // Fields follow the order of the keys, ignoring case, not that of the labels: "phoneNumber",
    // "notes" and "bank_phone" give phone (from the bank), note, phone. Keys that differ only in
    // case keep the order of allKeys().
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& key : keys) {
        const std::optional<QString> labelName = labelNameForKey(key);
        if (!labelName)
            continue;
        auto field = DMFieldPtr::create(DMType::typeWithName(*labelName));
        // Dereferenced without a test because the key comes from allKeys() of the same
        // identifiers.
        field->setValue(*identifiers->objectForKey(key));
        fields << field;
    }
    // Added after the sorted fields, so the address is the last field whatever the other labels
    // are.
    if (item.login_url()) {
        auto field = DMFieldPtr::create(DMType::typeWithName(QStringLiteral("website")));
        field->setValue(*item.login_url());
        fields << field;
    }
    entry->setFields(fields);
    saveEntry(*entry, category);
}
