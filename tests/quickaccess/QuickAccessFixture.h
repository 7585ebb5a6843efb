/*
 * Creates a password-protected database in a temporary folder, opens it in the process-wide
 * manager and fills it with entries. create() comes first, because it points the manager at the
 * new file and unlocks it; makeEntry() then saves through that state.
 */
#pragma once

#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMType.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/sealbase/SealbaseManager.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>

// A new database in a temporary folder, open in the shared manager (which the panel asks).
struct QuickAccessDatabase {
    static inline const QString Password = QStringLiteral("correct horse");
    QTemporaryDir dir;

    bool create() {
        const QString path = makeTestDatabase(dir, Password);
        // An empty path counts as failure, and the manager keeps the path it had.
        if (path.isEmpty())
            return false;
        SealbaseManager::sharedManager()->setDatabasePath(path);
        return unlock();
    }
    static bool unlock() { return SealbaseManager::sharedManager()->openKeyloftDatabaseWithPassword(Password); }
    // The destructor body runs before the members go, so the database is closed while its folder
    // still exists.
    ~QuickAccessDatabase() { SealbaseManager::sharedManager()->reallyCloseDatabase(); }

    // A saved entry (or note, type 1) with these labelled fields.
    static DMEntryPtr makeEntry(const QString& name, const QList<std::tuple<QString, int, QString>>& fields,
                                int type = DMEntry::EntryTypeEntry) {
        auto entry = DMEntryPtr::create(type);
        entry->setName(name);
        for (const auto& [label, mode, value] : fields) {
            // The last argument is true just for password mode.
            auto field = DMFieldPtr::create(DMType::findOrCreateTypeWithName(label, mode, mode == DMModePasswordMode));
            field->setValue(value);
            entry->addFieldObject(field);
        }
        entry->save();
        return entry;
    }
};
