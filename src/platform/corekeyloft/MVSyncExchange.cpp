/*
 * Carries out the steps of a sync run that link the session database with the folder's files. A
 * run either starts a new folder, or chooses files, applies the fetched ones and then seals this
 * device's own changesets under the next sequence number. The steps share the outgoing list and
 * highest sequence held by the folder files, and the joining flag set while choosing. A non-empty
 * Error ends the run; recordRun comes last because it stores the sequence the earlier steps
 * settled.
 */
#include "platform/corekeyloft/MVSyncExchange.h"

#include "platform/corekeyloft/MVChangesetApplier.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/corekeyloft/MVSessionMetaDb.h"
#include "platform/corekeyloft/MVSessionSyncManager.h"
#include "platform/corekeyloft/MVSyncFolderFiles.h"
#include "platform/corekeyloft/MVSyncLocalChanges.h"

#include <QCoreApplication>

namespace {
// Uses the engine's translation context, so these texts are looked up under MVSessionSyncManager.
QString tr(const char* text) {
    return QCoreApplication::translate("MVSessionSyncManager", text);
}

Error syncError(int code, const QString& description, const QString& reason) {
    return Error(MVSessionSyncManager::ErrorDomain, code, description, reason);
}
} // namespace

MVSyncExchange::MVSyncExchange(const MVSessionSyncManager& engine, MVSyncFolderFiles& files)
    : m_engine(engine), m_files(files) {}

Error MVSyncExchange::sealOutgoing(qint64 sequence) {
    Error error;
    // The general text stands in when sealing fails without giving an error of its own.
    if (!m_files.sealOutgoing(sequence, &error))
        return syncError(19, error ? error.localizedDescription() : tr("Unable to seal sync data"),
                         tr("Error uploading changes to %1").arg(m_engine.serviceName()));
    return {};
}

Error MVSyncExchange::startNewFolder() {
    // Operation 3 is the restore, which needs data already in the folder.
    if (m_engine.selectedOperation() == 3)
        return syncError(18, tr("Unable to download sync data"),
                         tr("There is no Keyloft data in %1 to restore from").arg(m_engine.serviceName()));
    m_files.startNewFolder();
    Error error;
    if (!MVSyncLocalChanges(m_engine.sessionManager()).queueFirstSync(&m_files.outgoing(), &error))
        return error;
    m_files.setRemoteFilename(MVSessionSyncManager::changesetFileName(1));
    if (Error sealing = sealOutgoing(1))
        return sealing;
    // With nothing queued the sequence stays 0, so the next upload is again numbered 1.
    m_files.setMaxSequence(m_files.outgoing().isEmpty() ? 0 : 1);
    return {};
}

Error MVSyncExchange::chooseFiles() {
    const auto manager = m_engine.sessionManager();
    const int operation = m_engine.selectedOperation();
    MVSessionMetaDb::Remote remote;
    const bool joined = manager->metaDb()->remote(m_files.folderId(), &remote);
    // The folder must reach at least what this device has applied from it. If 7 was applied and
    // the folder ends at 5, the run stops here; with 7 or more it goes on.
    if (joined && remote.appliedSequence > m_files.maxSequence())
        return syncError(
            18, tr("Unable to download sync data"),
            tr("The sync data in %1 is older than the data this device has synced").arg(m_engine.serviceName()));
    // Kept for applyFetched, which needs it when queueing replies, so this step has to run first
    // in the same run.
    m_joining = !joined && operation == 1;
    // A device without a record of this folder passes 0 as its applied sequence.
    m_files.chooseFiles(operation, joined, joined ? remote.appliedSequence : 0);
    MVLogger::sharedLogger().addTextToLog(QStringLiteral("Files chosen for download: %1 of %2")
                                              .arg(m_files.filesToDownload().size())
                                              .arg(m_files.listedFiles().size()));
    return {};
}

Error MVSyncExchange::applyFetched(std::atomic<bool>& cancel, const std::function<void(int, int)>& progress,
                                   bool* canceled) {
    *canceled = false;
    const auto manager = m_engine.sessionManager();
    const int operation = m_engine.selectedOperation();
    QList<MVChangeset> incoming;
    quint64 bytes = 0;
    QString failed;
    // The read comes before anything is applied, so an unreadable file ends the run with local
    // data untouched by this step.
    if (!m_files.readFetched(&incoming, &bytes, &failed))
        return syncError(13, tr("Failed to open remote changeset file"),
                         tr("Your local Sync Key may not match the Sync Key used to create the changeset file %1, "
                            "or the file is damaged")
                             .arg(failed));
    SealbaseManager* db = m_engine.dbManager();
    // The engine's database takes precedence; the session manager's own is used when the engine
    // has none.
    MVSyncLocalChanges import(manager, db ? db : manager->sealbaseManager());
    import.setConflictAuthority(m_engine.conflictAuthority());
    import.setReplaceLocalData(operation == 3);
    import.setCancelled([&cancel, manager] {
        // Polled during the apply. A stop request to the session manager is copied into the
        // caller's flag, and a flag set elsewhere stops the apply just the same.
        if (manager->changesetApplicationCanceled())
            cancel = true; // the whole run ends as canceled
    return cancel.load();
});
import.setProgress(progress);
Error error;
// Cancellation is reported through the out flag with an empty Error, so callers must check the
// flag before taking an empty Error as success.
if (!import.apply(incoming, bytes, &error)) {
    *canceled = error.code() == MVSessionSyncErrorCanceled;
    return *canceled ? Error() : error;
}
// The first argument is true for a device joining the folder and for operations 3 and 4.
if (!import.queueReplies(m_joining || operation == 4 || operation == 3, &error))
    return error;
return {};
}

Error MVSyncExchange::prepareUpload() {
    // Cleared first so that a restore, which skips the collection below, has nothing to send.
    m_files.outgoing().clear();
    Error error;
    if (m_engine.selectedOperation() != 3 &&
        !m_engine.sessionManager()->outgoingChangesets(&m_files.outgoing(), &error))
        return syncError(19, error.localizedDescription(),
                         tr("Error uploading changes to %1").arg(m_engine.serviceName()));
    // If the folder ends at 7, the new file is sealed as 8. The maximum moves to 8 only when there
    // was something to send, so an empty upload leaves no gap in the numbering.
    const qint64 sequence = m_files.maxSequence() + 1;
    if (Error sealing = sealOutgoing(sequence))
        return sealing;
    if (!m_files.outgoing().isEmpty())
        m_files.setMaxSequence(sequence);
    return {};
}

void MVSyncExchange::recordRun() {
    // A restore sends nothing, so 0 is recorded in place of the last sent change number.
    const bool restore = m_engine.selectedOperation() == 3;
    MVSyncLocalChanges(m_engine.sessionManager())
        .recordRun(m_files.folderId(), m_engine.serviceType(), m_engine.accountName(), m_files.maxSequence(),
                   restore ? 0 : m_files.outgoingLastCsn(), restore);
}
