#pragma once

class OLLockingWindowController;

// Told when an auxiliary window that closes with the lock is closing.
class OLLockingWindowDelegate {
public:
    virtual ~OLLockingWindowDelegate() = default;
    virtual void lockingWindowControllerWillClose(OLLockingWindowController* controller) = 0;
};
