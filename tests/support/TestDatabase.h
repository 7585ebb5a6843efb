#pragma once

#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QTemporaryDir>

// What a new test database holds besides the schema.
enum class TestDatabaseData { None, Initial };

// A Keyloft database of the current schema at `path`, made with few key-derivation rounds so
// tests open it quickly, and closed again; every manager opens it with the file's own
// settings. With `Initial`, it also holds the standard data a new database starts with. False
// when it could not be made.
inline bool createTestDatabase(const QString& path, const QString& password, int kdfIterations = 1000,
                               TestDatabaseData data = TestDatabaseData::None) {
    SealbaseManager maker(path);
    maker.setKdfIterations(kdfIterations);
    bool made = maker.createKeyloftDatabaseWithPassword(password);
    if (made) {
        OrlithSchemaManager schema(&maker);
        made = schema.migrate(OrlithSchemaManager::CurrentSchemaVersion) &&
               (data == TestDatabaseData::None || schema.installInitialData());
    }
    maker.reallyCloseDatabase();
    return made;
}

// Such a database in `dir`: its path, or empty when it could not be made.
inline QString makeTestDatabase(const QTemporaryDir& dir, const QString& password) {
    const QString path = dir.filePath(QStringLiteral("orlith.db"));
    return createTestDatabase(path, password) ? path : QString();
}
