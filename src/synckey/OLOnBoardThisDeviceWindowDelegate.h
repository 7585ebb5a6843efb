#pragma once

// Told when the wizard that brings this device into sync has finished.
class OLOnBoardThisDeviceWindowDelegate {
public:
    virtual ~OLOnBoardThisDeviceWindowDelegate() = default;
    virtual void completedOnBoardingThisDeviceAndSyncAfter(bool syncAfter) { (void)syncAfter; }
};
