#pragma once

#include "platform/foundation/Error.h"

#include <QTemporaryDir>

#include <atomic>
#include <memory>

class MVSessionManager;
class MVSessionSyncManager;
class MVSyncFolderFiles;
class MVSyncManagerDelegate;

// What prepares a sync run before its first step: the scratch folder of the run's files,
// the sync key and this device's id, the open session queued, and the delegate's go-ahead.
// Made by the engine for one run; the scratch folder goes with it.
class MVSyncRunSetup {
public:
    // Makes the scratch folder (under the delegate's folder for temporary documents, else
    // the system's) and hands it, the sync key and the device id to `files`, then queues the
    // open session. The error that ends the run: code 18 without a scratch folder, 3 without
    // a sync key.
    Error prepare(MVSyncManagerDelegate* delegate, const std::shared_ptr<MVSessionManager>& manager,
                  MVSyncFolderFiles& files);
    // Tells the delegate that `engine` starts `operation` and waits until the delegate lets
    // the run go on, or until `cancel` is set.
    static void waitForGoAhead(MVSessionSyncManager* engine, MVSyncManagerDelegate* delegate, int operation,
                               const std::atomic<bool>& cancel);

private:
    std::unique_ptr<QTemporaryDir> m_scratch;
};
