/*
 * Keeps one commit counter per database in the user's configuration, under a key made from the
 * file's identity, and compares it at each open. Without a configuration nothing is stored or
 * compared.
 */
#include "platform/sealbase/SealbaseVersionRecord.h"

#include "platform/foundation/Logging.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/sealbase/SealbaseFileHeader.h"
#include "platform/sealbase/SealbaseVfs.h"

namespace {
QString versionKeyFor(const QByteArray& fileId) {
    return QStringLiteral("SealbaseCommitCounter-%1").arg(QString::fromLatin1(fileId.toHex()));
}
} // namespace

void SealbaseVersionRecord::setRecord(UserDefaults* record) {
    m_record = record;
}

void SealbaseVersionRecord::noteOpened(sqlite3* db) {
    m_olderThanLastOpened = false;
    remember(db, true);
}

void SealbaseVersionRecord::remember(sqlite3* db, bool compare) {
    if (!m_record || !db)
        return;
    const SealbaseVfs::Version version = SealbaseVfs::versionOf(db);
    // Older formats are left out; an entry needs the identity and counter of the current format.
    if (version.format < SealbaseFileHeader::FormatVersion)
        return;
    const QString entry = versionKeyFor(version.fileId);
    const qint64 counter = static_cast<qint64>(version.commitCounter);
    // With 12 stored, a file at 9 is reported, while 12 or 13 is not. A database without an entry
    // is never reported.
    if (compare && m_record->hasStoredValue(entry) && counter < m_record->integerForKey(entry)) {
        m_olderThanLastOpened = true;
        qCWarning(lcSealbase) << "The database is older than the one last opened here:" << counter << "<"
                              << m_record->integerForKey(entry);
    }
    // The lower counter is stored too, so the next open of the same file compares equal. The
    // warning above has to read the old value first.
    m_record->setInteger(entry, counter);
}

void SealbaseVersionRecord::noteRestored(const SealbaseFileHeader& header) {
    if (m_record && !header.isLegacy())
        m_record->setInteger(versionKeyFor(header.fileId()), static_cast<qint64>(header.commitCounter()));
    m_olderThanLastOpened = false;
}
