#pragma once

#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QTemporaryDir>

// A Keyloft database of the current schema at `path`, made with few key-derivation rounds so
// tests open it quickly, and closed again; every manager opens it with the file's own
// settings. False when it could not be made.
inline bool createTestDatabase(const QString& path, const QString& password, int kdfIterations = 1000) {
    SealbaseManager maker(path);
    maker.setKdfIterations(kdfIterations);
    const bool made = maker.createKeyloftDatabaseWithPassword(password) &&
                      OrlithSchemaManager(&maker).migrate(OrlithSchemaManager::CurrentSchemaVersion);
    maker.reallyCloseDatabase();
    return made;
}

// Such a database in `dir`: its path, or empty when it could not be made.
inline QString makeTestDatabase(const QTemporaryDir& dir, const QString& password) {
    const QString path = dir.filePath(QStringLiteral("orlith.db"));
    return createTestDatabase(path, password) ? path : QString();
}
