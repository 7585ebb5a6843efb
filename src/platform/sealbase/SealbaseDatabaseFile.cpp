#include "platform/sealbase/SealbaseDatabaseFile.h"

#include "platform/foundation/Logging.h"
#include "platform/sealbase/SealbaseCopies.h"
#include "platform/sealbase/SealbaseErrors.h"
#include "platform/sealbase/SealbaseFileHeader.h"
#include "platform/sealbase/SealbaseFiles.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QFileInfo>

#include <sqlite3.h>

using SealbaseCopies::journalPathFor;
using SealbaseCopies::removeWithCompanions;

Error SealbaseDatabaseFile::copyInto(const QString& file, const SecureBytes& password, SecureBytes* keyOut,
                                     bool reportProgress, const SealbaseVfs::Version* lineage, int kdfIterations) {
    return SealbaseCopies::copyInto(connection->handle(), file, password, keyOut,
                                    kdfIterations > 0 ? kdfIterations : iterations,
                                    reportProgress ? &rekeyProgress : nullptr, lineage);
}

Error SealbaseDatabaseFile::open(const SecureBytes& password) {
    SealbaseCopies::sweepLeftovers(QFileInfo(path).absolutePath());
    SealbaseCopies::sweepLeftovers(backupFolder);
    SecureBytes derived;
    SealbaseFileHeader header;
    if (Error e = SealbaseCopies::keyFor(path, password, &derived, &header))
        return e;
    if (header.isLegacy() && QFileInfo(path).size() <= SealbaseFileHeader::Size)
        return SealbaseErrors::make(SealbaseErrorTampered, QStringLiteral("the database file has lost its pages"));
    // Only a file whose header states that it never had a page is set up as new: the
    // creation was cut short before its first commit.
    const bool isNew = !header.isLegacy() && header.pageCount() == 0;
    Error failure;
    connection = SealbaseConnection::open(path, derived, isNew, &failure);
    if (!connection)
        return failure;
    m_key = std::move(derived);
    if (header.isLegacy())
        upgrade(password, header);
    versions.noteOpened(connection ? connection->handle() : nullptr);
    return {};
}

void SealbaseDatabaseFile::upgrade(const SecureBytes& password, const SealbaseFileHeader& old) {
    const QString temp = SealbaseCopies::upgradePathFor(path);
    SecureBytes newKey;
    const SealbaseVfs::Version lineage = SealbaseCopies::upgradeLineage(old);
    Error failure = copyInto(temp, password, &newKey, false, &lineage, old.iterations());
    if (!failure && !(failure = SealbaseFiles::replaceFile(temp, path))) {
        connection.reset();
        connection = SealbaseConnection::open(path, newKey, false, &failure);
        m_key = std::move(newKey);
    }
    if (failure) {
        removeWithCompanions(temp);
        qCWarning(lcSealbase).noquote() << "The database stays in its older format:" << failure.toString();
        if (!connection)
            connection = SealbaseConnection::open(path, m_key, false, &failure);
        return;
    }
    qCInfo(lcSealbase) << "Upgraded the database to format" << SealbaseFileHeader::FormatVersion;
}

Error SealbaseDatabaseFile::create(const QString& password) {
    Error failure;
    SecureBytes secret = SecureBytes::fromString(password);
    SecureBytes key;
    if (!SealbaseManager::passwordIsValid(password)) {
        failure = SealbaseErrors::make(SealbaseErrorInvalidPassword);
    } else if (SealbaseCopies::hasContent(path)) {
        failure = SealbaseErrors::make(SealbaseErrorExists);
    } else if (SealbaseFiles::removeIfPresent(path),
               failure = SealbaseCopies::createHeader(path, secret, &key, iterations);
               !failure) {
        connection = SealbaseConnection::open(path, key, true, &failure);
        if (!connection) {
            SealbaseFiles::removeIfPresent(path); // we made it; leave no unusable file
            SealbaseFiles::removeIfPresent(journalPathFor(path));
        } else {
            m_key = std::move(key);
            cachedPassword = std::move(secret);
        }
    }
    return failure;
}

Error SealbaseDatabaseFile::rekey(const QString& newPassword) {
    Error failure;
    const QString temp = SealbaseCopies::rekeyPathFor(path);
    SecureBytes secret = SecureBytes::fromString(newPassword);
    SecureBytes key;
    if (!connection) {
        failure = SealbaseErrors::make(SealbaseErrorNotOpen);
    } else if (!SealbaseManager::passwordIsValid(newPassword)) {
        failure = SealbaseErrors::make(SealbaseErrorInvalidPassword);
    } else if (inTransaction()) {
        failure = SealbaseErrors::make(SealbaseErrorSql, QStringLiteral("a transaction is open"));
    } else if (!(failure = copyInto(temp, secret, &key, true))) {
        failure = SealbaseFiles::replaceFile(temp, path);
        if (!failure) {
            connection.reset();
            connection = SealbaseConnection::open(path, key, false, &failure);
            m_key = std::move(key);
            cachedPassword = std::move(secret);
        }
    }
    if (failure)
        removeWithCompanions(temp);
    return failure;
}

Error SealbaseDatabaseFile::backupTo(const QString& target) {
    if (!connection)
        return SealbaseErrors::make(SealbaseErrorNotOpen);
    if (inTransaction())
        return SealbaseErrors::make(SealbaseErrorSql, QStringLiteral("a transaction is open"));
    if (QFileInfo::exists(target))
        return SealbaseErrors::make(SealbaseErrorIo, QStringLiteral("the file exists already"));
    const QString temp = target + QStringLiteral(".partial");
    if (Error e = copyInto(temp, cachedPassword, nullptr, false))
        return e;
    if (Error e = SealbaseFiles::replaceFile(temp, target)) {
        removeWithCompanions(temp);
        return e;
    }
    return {};
}

void SealbaseDatabaseFile::close() {
    versions.remember(connection ? connection->handle() : nullptr);
    connection.reset();
    m_key.clear();
}

bool SealbaseDatabaseFile::inTransaction() const {
    return connection && !sqlite3_get_autocommit(connection->handle());
}
