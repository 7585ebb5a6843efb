#pragma once

#include "platform/corekeyloft/MVChangeset.h"
#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class MVSyncFileSealer;

// One changeset file a sync folder's metadata file lists.
struct MVSyncRemoteFile {
    QString name;
    qint64 sequence = 0;
    QString origin;
    qint64 firstCsn = 0;
    qint64 lastCsn = 0;
};

// One run's view of the service's folder, kept in the run's scratch folder: the sealed
// metadata file (the folder's id and the list of changeset files), the changeset files it
// lists, which of them this run fetches and has fetched, and the queued changesets this
// run sends with the metadata file that lists them. The files are sealed with the sync key.
class MVSyncFolderFiles {
public:
    MVSyncFolderFiles();
    ~MVSyncFolderFiles();
    MVSyncFolderFiles(const MVSyncFolderFiles&) = delete;
    MVSyncFolderFiles& operator=(const MVSyncFolderFiles&) = delete;

    // Forgets the last run's folder, lists and queue (not the key).
    void reset();
    void setScratch(const QString& path) { m_scratch = path; }
    QString scratch() const { return m_scratch; }
    // The sync key the files are sealed with, and this device's id in the metadata file.
    void setKey(const QByteArray& key, const QString& deviceId);
    QString deviceId() const { return m_deviceId; }

    QString changesetOutputURL() const;  // the sealed changeset file to send
    QString metadataOutputURL() const;   // the sealed metadata file to send
    QString metadataDownloadURL() const; // where the service's metadata file is fetched to
    QString legacyDbLocalURL() const;

    // A first sync: a folder id of its own and nothing listed yet.
    void startNewFolder();
    // Opens the fetched metadata file. False: another key, or damaged.
    bool openMetadata();
    // The files a run of `operation` fetches: all of them for a restore, else those of other
    // devices (for a merge or a first join all, otherwise those after `appliedSequence`).
    void chooseFiles(int operation, bool joined, qint64 appliedSequence);
    // Reads the fetched files. False with the name of the first that does not open or holds
    // changesets other than those the metadata file lists for it.
    bool readFetched(QList<MVChangeset>* incoming, quint64* bytes, QString* failed) const;
    // Seals the queued changesets as file `sequence` and the metadata file listing it into
    // the output files. False when they could not be written (with `error`) or sealed.
    bool sealOutgoing(qint64 sequence, Error* error);

    QString folderId() const { return m_folderId; }
    qint64 maxSequence() const { return m_maxSequence; }
    void setMaxSequence(qint64 sequence) { m_maxSequence = sequence; }
    QList<MVSyncRemoteFile> listedFiles() const { return m_allFiles; }
    QList<MVSyncRemoteFile> filesToDownload() const { return m_filesToDownload; }
    void setFilesDownloaded(const QList<MVSyncRemoteFile>& files) { m_filesDownloaded = files; }
    void clearFileLists();
    QString remoteFilename() const { return m_remoteFilename; }
    void setRemoteFilename(const QString& name) { m_remoteFilename = name; }
    // The changesets this run sends; the last change number the sent metadata file lists.
    QList<MVChangeset>& outgoing() { return m_outgoing; }
    const QList<MVChangeset>& outgoing() const { return m_outgoing; }
    qint64 outgoingLastCsn() const { return m_outgoingLastCsn; }

private:
    QByteArray metadataFile(const QJsonObject& meta) const;

    std::unique_ptr<MVSyncFileSealer> m_sealer;
    QString m_scratch;
    QString m_deviceId;
    QJsonObject m_remoteMeta;
    QString m_folderId;
    qint64 m_maxSequence = 0;
    QList<MVSyncRemoteFile> m_allFiles;
    QList<MVSyncRemoteFile> m_filesToDownload;
    QList<MVSyncRemoteFile> m_filesDownloaded;
    QString m_remoteFilename;
    QList<MVChangeset> m_outgoing;
    qint64 m_outgoingLastCsn = 0;
};
