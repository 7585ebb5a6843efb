/*
 * Pairs a status with an error, both set through the factory functions.
 */
#pragma once

#include "platform/foundation/Error.h"

// The outcome of asking the user to authorise an action again.
class MVAuthorizationResult {
public:
    enum Status { Cancelled = 2, Success = 3 };

    static MVAuthorizationResult successResult() { return resultWithStatus(Success, {}); }
    // Stores any number unchecked, so callers should compare with Success.
    static MVAuthorizationResult resultWithStatus(int status, const Error& error) {
        MVAuthorizationResult result;
        result.m_status = status;
        result.m_error = error;
        return result;
    }

    int status() const { return m_status; }
    Error error() const { return m_error; }

private:
    // A result nobody filled in counts as cancelled, not as success.
    int m_status = Cancelled;
    Error m_error;
};
