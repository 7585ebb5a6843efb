#pragma once

#include "platform/foundation/Error.h"

#include <QString>

#include <functional>

class MVSyncController;

// The document's side of the sync controller. The first three are the required ones of the
// design; the others are optional (empty defaults).
class MVSyncControllerDelegate {
public:
    virtual ~MVSyncControllerDelegate() = default;
    // The transport waits until `completion` is called.
    virtual void syncControllerDidStartOperation(MVSyncController* controller, int operation,
                                                 std::function<void()> completion) {
        (void)controller, (void)operation;
        completion();
    }
    virtual void syncControllerDidCompleteOperation(MVSyncController* controller, int operation, const Error& error) {
        (void)controller, (void)operation, (void)error;
    }
    virtual QString directoryURLForTemporaryDocuments() { return {}; }
    virtual void syncControllerDidAdvanceOperation(MVSyncController* controller, int operation, double delta) {
        (void)controller, (void)operation, (void)delta;
    }
    virtual void syncControllerDidStartSyncServer(MVSyncController* controller) { (void)controller; }
    virtual void syncControllerDidStopSyncServer(MVSyncController* controller) { (void)controller; }
    // A Keyloft Cloud operation ended (or a restore found nothing to restore): the document
    // restarts its auto-lock as at the end of the other services' runs. Main thread.
    virtual void syncControllerDidEndCloudOperation(MVSyncController* controller) { (void)controller; }
};
