#pragma once

class OLPasswordResetController;

// The owner of the change-password sheet (the document): told around the rekey.
class OLPasswordResetControllerDelegate {
public:
    virtual ~OLPasswordResetControllerDelegate() = default;
    // On a worker thread, before the rekey; returns once nothing writes to the database.
    virtual void passwordResetControllerWillResetPassword(OLPasswordResetController* controller) { (void)controller; }
    // After the rekey (main thread).
    virtual void passwordResetControllerDidResetPassword(OLPasswordResetController* controller) { (void)controller; }
};
