/*
 * Takes one sealed database through creation, opening, format upgrade, password change, backup and
 * closing. open derives the key from the stored header and connects, then tries to rewrite a
 * legacy file in the current format; create writes the header first and connects afterwards.
 * Upgrade, rekey and backup each copy the live database into a side file and move it into place
 * once it is complete, and the first two then reopen the connection on it. m_key has to match the
 * file that m_connection has open.
 */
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

// A kdfIterations of 0 or less selects m_iterations. upgrade passes the old header's count, so the
// rewritten file keeps the cost it had.
Error SealbaseDatabaseFile::copyInto(const QString& file, const SecureBytes& password, SecureBytes* keyOut,
                                     bool reportProgress, const SealbaseVfs::Version* lineage, int kdfIterations) {
    return SealbaseCopies::copyInto(m_connection->handle(), file, password, keyOut,
                                    kdfIterations > 0 ? kdfIterations : m_iterations,
                                    reportProgress ? &m_rekeyProgress : nullptr, lineage);
}

Error SealbaseDatabaseFile::open(const SecureBytes& password) {
    // Copies left by a crash are cleared before the file is opened; an empty backup folder name is
    // ignored by the sweep.
    SealbaseCopies::sweepLeftovers(QFileInfo(m_path).absolutePath());
    SealbaseCopies::sweepLeftovers(m_backupFolder);
    SecureBytes derived;
    SealbaseFileHeader header;
    if (Error e = SealbaseCopies::keyFor(m_path, password, &derived, &header))
        return e;
    // The page count is not used for a legacy header, so the size decides: a file no longer than
    // the header holds no page at all.
    if (header.isLegacy() && QFileInfo(m_path).size() <= SealbaseFileHeader::Size)
        return SealbaseErrors::make(SealbaseErrorTampered, QStringLiteral("the database file has lost its pages"));
    // Only a file whose header states that it never had a page is set up as new: the
    // creation was cut short before its first commit.
    const bool isNew = !header.isLegacy() && header.pageCount() == 0;
    Error failure;
    m_connection = SealbaseConnection::open(m_path, derived, isNew, &failure);
    if (!m_connection)
        return failure;
    // Must come before upgrade, which replaces m_key by the key of the rewritten file.
    m_key = std::move(derived);
    if (header.isLegacy())
        upgrade(password, header);
    m_versions.noteOpened(m_connection ? m_connection->handle() : nullptr);
    return {};
}

// Reports no error to open: when the copy or the replacement fails, the connection to the old file
// is still there and stays in use.
void SealbaseDatabaseFile::upgrade(const SecureBytes& password, const SealbaseFileHeader& old) {
    const QString temp = SealbaseCopies::upgradePathFor(m_path);
    SecureBytes newKey;
    const SealbaseVfs::Version lineage = SealbaseCopies::upgradeLineage(old);
    Error failure = copyInto(temp, password, &newKey, false, &lineage, old.iterations());
    if (!failure && !(failure = SealbaseFiles::replaceFile(temp, m_path))) {
        // The connection still belongs to the replaced file and its old key, so it is dropped and
        // a new one opened.
        m_connection.reset();
        m_connection = SealbaseConnection::open(m_path, newKey, false, &failure);
        m_key = std::move(newKey);
    }
    if (failure) {
        removeWithCompanions(temp);
        qCWarning(lcSealbase).noquote() << "The database stays in its older format:" << failure.toString();
        // There is no connection only when the reopening failed. m_key holds the new key by then,
        // so this is a second try on the rewritten file.
        if (!m_connection)
            m_connection = SealbaseConnection::open(m_path, m_key, false, &failure);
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
    } else if (SealbaseCopies::hasContent(m_path)) {
        // Only a file with content blocks the creation; an empty one is removed in the next
        // condition, before the header is written.
        failure = SealbaseErrors::make(SealbaseErrorExists);
    } else if (SealbaseFiles::removeIfPresent(m_path),
               failure = SealbaseCopies::createHeader(m_path, secret, &key, m_iterations);
               !failure) {
        m_connection = SealbaseConnection::open(m_path, key, true, &failure);
        if (!m_connection) {
            SealbaseFiles::removeIfPresent(m_path); // we made it; leave no unusable file
            SealbaseFiles::removeIfPresent(journalPathFor(m_path));
        } else {
            // Key and password are kept only once the connection stands.
            m_key = std::move(key);
            m_cachedPassword = std::move(secret);
        }
    }
    return failure;
}

Error SealbaseDatabaseFile::rekey(const QString& newPassword) {
    Error failure;
    const QString temp = SealbaseCopies::rekeyPathFor(m_path);
    SecureBytes secret = SecureBytes::fromString(newPassword);
    SecureBytes key;
    if (!m_connection) {
        failure = SealbaseErrors::make(SealbaseErrorNotOpen);
    } else if (!SealbaseManager::passwordIsValid(newPassword)) {
        failure = SealbaseErrors::make(SealbaseErrorInvalidPassword);
    } else if (inTransaction()) {
        // Resetting the connection below would roll back an open transaction, so rekeying is
        // refused while there is one.
        failure = SealbaseErrors::make(SealbaseErrorSql, QStringLiteral("a transaction is open"));
    } else if (!(failure = copyInto(temp, secret, &key, true))) {
        // Until this succeeds, the file, the connection and the key are all still the old ones.
        failure = SealbaseFiles::replaceFile(temp, m_path);
        if (!failure) {
            m_connection.reset();
            m_connection = SealbaseConnection::open(m_path, key, false, &failure);
            // Taken over even when the reopening failed, because the file on disk is already
            // sealed under the new password.
            m_key = std::move(key);
            m_cachedPassword = std::move(secret);
        }
    }
    if (failure)
        removeWithCompanions(temp);
    return failure;
}

Error SealbaseDatabaseFile::backupTo(const QString& target) {
    if (!m_connection)
        return SealbaseErrors::make(SealbaseErrorNotOpen);
    if (inTransaction())
        return SealbaseErrors::make(SealbaseErrorSql, QStringLiteral("a transaction is open"));
    if (QFileInfo::exists(target))
        return SealbaseErrors::make(SealbaseErrorIo, QStringLiteral("the file exists already"));
    // The target name appears only once the copy is complete, and .partial is one of the suffixes
    // the sweep looks for after a crash.
    const QString temp = target + QStringLiteral(".partial");
    // copyInto removes its own file when it fails; after a failed replacement below, that is left
    // to this method.
    if (Error e = copyInto(temp, m_cachedPassword, nullptr, false))
        return e;
    if (Error e = SealbaseFiles::replaceFile(temp, target)) {
        removeWithCompanions(temp);
        return e;
    }
    return {};
}

void SealbaseDatabaseFile::close() {
    // The handle is needed here, so this comes before the connection is reset.
    m_versions.remember(m_connection ? m_connection->handle() : nullptr);
    m_connection.reset();
    m_key.clear();
}

// SQLite turns autocommit off from BEGIN until COMMIT or ROLLBACK. Without a connection the answer
// is false, so rekey and backupTo test m_connection first.
bool SealbaseDatabaseFile::inTransaction() const {
    return m_connection && !sqlite3_get_autocommit(m_connection->handle());
}
