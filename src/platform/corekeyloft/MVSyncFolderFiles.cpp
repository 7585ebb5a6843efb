/*
 * Turns a sync folder's sealed files into changesets and back. The fetched metadata file is opened
 * and checked first; its list decides which changeset files to fetch, and each fetched file is
 * checked against its entry before its changesets are handed on. Sending goes the other way: the
 * queue becomes one sealed file, with a new entry in the list in m_remoteMeta. The scratch path
 * and the key must be set before anything is opened or sealed.
 */
#include "platform/corekeyloft/MVSyncFolderFiles.h"

#include "platform/corekeyloft/MVSessionMetaDb.h"
#include "platform/corekeyloft/MVSessionSyncManager.h"
#include "platform/corekeyloft/MVSyncFileSealer.h"
#include "platform/corekeyloft/MVSyncFileSystem.h"

#include <QJsonArray>
#include <QJsonDocument>

// Both are defined here because the header only forward-declares MVSyncFileSealer, and the
// unique_ptr needs the complete type to destroy it.
MVSyncFolderFiles::MVSyncFolderFiles() = default;
MVSyncFolderFiles::~MVSyncFolderFiles() = default;

void MVSyncFolderFiles::reset() {
    m_outgoing.clear();
    m_allFiles.clear();
    m_remoteMeta = {};
    m_folderId.clear();
    m_maxSequence = m_outgoingLastCsn = 0;
    m_remoteFilename = MVSessionSyncManager::changesetFileName(1);
}

void MVSyncFolderFiles::setKey(const QByteArray& key, const QString& deviceId) {
    m_sealer = std::make_unique<MVSyncFileSealer>(key);
    m_deviceId = deviceId;
}

QString MVSyncFolderFiles::changesetOutputURL() const {
    return m_scratch + QStringLiteral("/outgoing-changesets");
}
QString MVSyncFolderFiles::metadataOutputURL() const {
    return m_scratch + QStringLiteral("/outgoing-metadata");
}
QString MVSyncFolderFiles::metadataDownloadURL() const {
    return m_scratch + QStringLiteral("/incoming-metadata");
}
QString MVSyncFolderFiles::legacyDbLocalURL() const {
    return m_scratch + u'/' + MVSessionSyncManager::LegacyDbName;
}

void MVSyncFolderFiles::clearFileLists() {
    m_filesToDownload.clear();
    m_filesDownloaded.clear();
}

// Emptying the metadata makes the next sealOutgoing start from an empty file list under the new
// id.
void MVSyncFolderFiles::startNewFolder() {
    m_folderId = MVSessionMetaDb::randomIdentifier();
    m_remoteMeta = {};
}

// The sequence sealed with the metadata is the number of files it lists, which openMetadata
// compares again: a list of three files is sealed as 3.
QByteArray MVSyncFolderFiles::metadataFile(const QJsonObject& meta) const {
    const qint64 seq = qint64(meta.value(QStringLiteral("files")).toArray().size());
    return m_sealer->seal(MVSyncFileSealer::Metadata, seq, MVSessionSyncManager::MetadataFileName,
                          QJsonDocument(meta).toJson(QJsonDocument::Compact));
}

// `sequence` has to be one more than the number of files already listed, since openMetadata
// accepts only an unbroken 1, 2, 3. With three files listed, the new entry is number 4.
bool MVSyncFolderFiles::sealOutgoing(qint64 sequence, Error* error) {
    const QString name = MVSessionSyncManager::changesetFileName(sequence);
    const QByteArray sealed =
        m_sealer->seal(MVSyncFileSealer::Changesets, sequence, name, MVChangesetCodec::encode(m_outgoing));
    QJsonObject meta = m_remoteMeta;
    QJsonArray files = meta.value(QStringLiteral("files")).toArray();
    // An empty queue adds no entry, because an entry needs a first and a last change number. The
    // metadata file is still written, with the list as it was.
    if (!m_outgoing.isEmpty()) {
        files.append(QJsonObject{{QStringLiteral("seq"), sequence},
                                 {QStringLiteral("origin"), m_deviceId},
                                 {QStringLiteral("first"), m_outgoing.first().csn},
                                 {QStringLiteral("last"), m_outgoing.last().csn},
                                 {QStringLiteral("bytes"), qint64(sealed.size())}});
    }
    meta.insert(QStringLiteral("format"), 1);
    meta.insert(QStringLiteral("folder"), m_folderId);
    meta.insert(QStringLiteral("files"), files);
    auto& fs = MVSyncFileSystem::defaultManager();
    // A sealing that gives nothing also ends here, but without filling `error`.
    if (sealed.isEmpty() || !fs.writeFile(changesetOutputURL(), sealed, error) ||
        !fs.writeFile(metadataOutputURL(), metadataFile(meta), error))
        return false;
    // Taken over only once both files are written, so a failed write leaves the list as it was and
    // the call can be repeated.
    m_remoteMeta = meta;
    if (!m_outgoing.isEmpty())
        m_outgoingLastCsn = m_outgoing.last().csn;
    return true;
}

bool MVSyncFolderFiles::openMetadata() {
    QByteArray file, plain;
    if (!MVSyncFileSystem::defaultManager().readFile(metadataDownloadURL(), &file, nullptr))
        return false;
    // The sequence is read from the file itself, then used to open it and compared with the length
    // of the list.
    const qint64 claimed = MVSyncFileSealer::claimedSequence(file);
    if (claimed < 0 ||
        !m_sealer->open(file, MVSyncFileSealer::Metadata, claimed, MVSessionSyncManager::MetadataFileName, &plain))
        return false;
    const QJsonObject meta = QJsonDocument::fromJson(plain).object();
    const QJsonArray files = meta.value(QStringLiteral("files")).toArray();
    if (meta.value(QStringLiteral("format")).toInt() != 1 ||
        meta.value(QStringLiteral("folder")).toString().isEmpty() || files.size() != claimed)
        return false;
    QList<MVSyncRemoteFile> all;
    for (int i = 0; i < files.size(); ++i) {
        const QJsonObject f = files[i].toObject();
        MVSyncRemoteFile r;
        r.sequence = f.value(QStringLiteral("seq")).toInteger();
        r.name = MVSessionSyncManager::changesetFileName(r.sequence);
        r.origin = f.value(QStringLiteral("origin")).toString();
        r.firstCsn = f.value(QStringLiteral("first")).toInteger();
        r.lastCsn = f.value(QStringLiteral("last")).toInteger();
        // Entry i must be file i + 1, so a gap, a repeat or another order rejects the whole list.
        // A file with a single change has equal first and last numbers.
        if (r.sequence != i + 1 || r.origin.isEmpty() || r.firstCsn > r.lastCsn)
            return false;
        all << r;
    }
    // The members change only after every entry has passed; a false return leaves the earlier view
    // whole.
    m_remoteMeta = meta;
    m_folderId = meta.value(QStringLiteral("folder")).toString();
    m_allFiles = all;
    m_maxSequence = claimed;
    return true;
}

void MVSyncFolderFiles::chooseFiles(int operation, bool joined, qint64 appliedSequence) {
    m_filesToDownload.clear();
    for (const MVSyncRemoteFile& f : std::as_const(m_allFiles)) {
        // A restore also takes the files this device sent, since its own rows have to come back
        // from the folder.
        if (operation == 3) {
            m_filesToDownload << f;
        } else if (f.origin != m_deviceId && (operation == 4 || !joined || f.sequence > appliedSequence)) {
            // For a joined device in an ordinary run with 5 applied, another device's file 6 is
            // taken, while its file 5 and this device's own file 7 are not.
            m_filesToDownload << f;
        }
    }
}

bool MVSyncFolderFiles::readFetched(QList<MVChangeset>* incoming, quint64* bytes, QString* failed) const {
    for (const MVSyncRemoteFile& f : std::as_const(m_filesDownloaded)) {
        QByteArray file, plain;
        QList<MVChangeset> decoded;
        const QString path = m_scratch + u'/' + f.name;
        const bool ok = MVSyncFileSystem::defaultManager().readFile(path, &file, nullptr) &&
                        m_sealer->open(file, MVSyncFileSealer::Changesets, f.sequence, f.name, &plain) &&
                        MVChangesetCodec::decode(plain, &decoded);
        // A file that decodes to no changesets fails too, as sealOutgoing never lists one. Each
        // changeset must come from the listed device and lie within the listed range.
        bool matches = ok && !decoded.isEmpty();
        for (const MVChangeset& cs : std::as_const(decoded))
            matches = matches && cs.origin == f.origin && cs.csn >= f.firstCsn && cs.csn <= f.lastCsn;
        // `incoming` and `bytes` are added to, not reset, and on failure keep what the earlier
        // files gave.
        if (!matches) {
            *failed = f.name;
            return false;
        }
        *bytes += quint64(file.size());
        *incoming << decoded;
    }
    return true;
}
