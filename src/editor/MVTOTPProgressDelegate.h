#pragma once

// Told by a one-time-password countdown about the end of a code's period.
class MVTOTPProgressDelegate {
public:
    virtual ~MVTOTPProgressDelegate() = default;
    // A new period began: the code changed.
    virtual void progressCompleted() {}
    // The period ends in a few seconds.
    virtual void progressNearingCompletion() {}
};
