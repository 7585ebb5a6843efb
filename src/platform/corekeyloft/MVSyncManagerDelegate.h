#pragma once

#include "platform/foundation/Error.h"

#include <QString>

#include <functional>

class MVSessionSyncManager;

// What a sync transport reports. Calls come from the transport's thread; every member has an
// empty default, as for a delegate that does not answer it.
class MVSyncManagerDelegate {
public:
    virtual ~MVSyncManagerDelegate() = default;
    // The run waits until `completion` has been called.
    virtual void syncManagerDidStartOperation(MVSessionSyncManager*, int operation, std::function<void()> completion) {
        (void)operation;
        completion();
    }
    virtual void syncManagerDidAdvanceOperation(MVSessionSyncManager*, int operation, double delta,
                                                const QString& status) {
        (void)operation, (void)delta, (void)status;
    }
    virtual bool respondsToUpdateSyncProgressStatus() const { return false; }
    virtual void syncManagerUpdateSyncProgressStatus(MVSessionSyncManager*, const QString& status) { (void)status; }
    virtual void syncManagerWarningError(MVSessionSyncManager*, const Error& error) { (void)error; }
    virtual void syncManagerDidCompleteOperation(MVSessionSyncManager*, int operation, const Error& error) {
        (void)operation, (void)error;
    }
    virtual QString directoryURLForTemporaryDocuments() { return {}; }
};
