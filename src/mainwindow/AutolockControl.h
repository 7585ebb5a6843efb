#pragma once

// What the main window asks of the application: whether it is locked, and pausing the
// auto-lock timer around long operations. The application delegate implements it.
class AutolockControl {
public:
    virtual ~AutolockControl() = default;
    virtual bool isLocked() const = 0;
    virtual void stopAutolockTimer() = 0;
    virtual void startAutolockTimer() = 0;
};
