#pragma once

#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QTemporaryDir>

// A schema-31 database made with few key-derivation rounds, so tests open it quickly; every
// manager opens it with the file's own settings.
inline QString makeTestDatabase(const QTemporaryDir& dir, const QString& password) {
    const QString path = dir.filePath(QStringLiteral("orlith.db"));
    SealbaseManager maker(path);
    maker.setKdfIterations(1000);
    if (!maker.createKeyloftDatabaseWithPassword(password))
        return QString();
    OrlithSchemaManager(&maker).migrate(OrlithSchemaManager::CurrentSchemaVersion);
    maker.reallyCloseDatabase();
    return path;
}
