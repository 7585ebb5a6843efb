/*
 * Prepares a sync run before any transfer. It makes the scratch folder, hands its path and the
 * sync key to the folder files, and queues the open session's changes; a separate wait then holds
 * the run until the delegate lets it go on or it is cancelled.
 */
#include "platform/corekeyloft/MVSyncRunSetup.h"

#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/corekeyloft/MVSessionMetaDb.h"
#include "platform/corekeyloft/MVSessionSyncManager.h"
#include "platform/corekeyloft/MVSyncFileSystem.h"
#include "platform/corekeyloft/MVSyncFolderFiles.h"
#include "platform/corekeyloft/MVSyncManagerDelegate.h"

#include <QCoreApplication>
#include <QDir>

#include <condition_variable>
#include <mutex>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("MVSessionSyncManager", text);
}
} // namespace

Error MVSyncRunSetup::prepare(MVSyncManagerDelegate* delegate, const std::shared_ptr<MVSessionManager>& manager,
                              MVSyncFolderFiles& files) {
    QString base = delegate ? delegate->directoryURLForTemporaryDocuments() : QString();
    if (base.isEmpty())
        base = QDir::tempPath();
    // The result is not looked at, because a missing base folder shows in the isValid check below.
    MVSyncFileSystem::defaultManager().createDirectory(base, nullptr);
    // QTemporaryDir deletes its folder when destroyed, so the path given to `files` holds only
    // until m_scratch is replaced or goes away.
    m_scratch = std::make_unique<QTemporaryDir>(base + QStringLiteral("/keyloft-sync-XXXXXX"));
    if (!m_scratch->isValid())
        return Error(MVSessionSyncManager::ErrorDomain, 18, tr("Unable to download sync data"),
                     tr("No room for the sync's scratch files"));
    files.setScratch(m_scratch->path());

    const QByteArray key = manager ? manager->getSyncKey() : QByteArray();
    if (!manager || key.size() != 32 || !manager->metaDb())
        return Error(MVSessionSyncManager::ErrorDomain, 3, tr("No Sync Key present"), tr("Sync Key needed to sync"));
    files.setKey(key, manager->metaDb()->deviceId());
    // A failure here is only logged, and the run goes on with what is already queued.
    Error recording;
    if (!manager->recordSession(&recording))
        MVLogger::sharedLogger().addTextToLog(
            QStringLiteral("The open session could not be queued before the sync: %1").arg(recording.toString()));
    return {};
}

void MVSyncRunSetup::waitForGoAhead(MVSessionSyncManager* engine, MVSyncManagerDelegate* delegate, int operation,
                                    const std::atomic<bool>& cancel) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        bool open = false;
    };
    // Shared with the callback, which may still be called after a cancel has ended this wait.
    auto gate = std::make_shared<Gate>();
    delegate->syncManagerDidStartOperation(engine, operation, [gate] {
        {
            std::lock_guard lock(gate->mutex);
            gate->open = true;
        }
        gate->cv.notify_all();
    });
    // Locked only after the delegate call: the default delegate calls the completion at once on
    // this thread, and it takes the same mutex.
    std::unique_lock lock(gate->mutex);
    // Wakes every 100 ms to look at `cancel`, which does not signal the condition. The return does
    // not tell the two endings apart, so the caller has to check `cancel` itself.
    while (!gate->cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return gate->open; }))
        if (cancel.load())
            break;
}
