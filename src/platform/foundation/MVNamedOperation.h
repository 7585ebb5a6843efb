#pragma once

#include <QString>

// An operation that names its action for the user (the waiting sheet shows the name while
// the operation waits for a running sync session to end).
class MVNamedOperation {
public:
    virtual ~MVNamedOperation() = default;
    virtual QString operationName() const = 0;
};
