#pragma once

class MVSyncController;

// The document's side of the sync controller; every call is optional.
class MVSyncControllerDelegate {
public:
    virtual ~MVSyncControllerDelegate() = default;
    virtual void syncControllerDidStopSyncServer(MVSyncController* controller) { (void)controller; }
};
