#pragma once

#include "platform/foundation/Error.h"

#include <memory>

// The receiver of an import's reports: the main window. Every call arrives on the main
// thread, in the order the operation posted it. The operation holds the delegate weakly: a
// delegate destroyed before a posted call runs simply misses it.
class ImportOperationDelegate {
public:
    // The optional methods; an operation sends only those the delegate says it implements,
    // and makes the row-counting pass only for a delegate that takes a progress maximum.
    enum OptionalMethod {
        ImportStarted = 1 << 0,
        ImportIncrementedBy = 1 << 1,
        ImportProgressShouldUseMaximumValue = 1 << 2,
    };

    ImportOperationDelegate() = default;
    virtual ~ImportOperationDelegate() = default;
    ImportOperationDelegate(const ImportOperationDelegate&) = delete;
    ImportOperationDelegate& operator=(const ImportOperationDelegate&) = delete;

    // The import failed; the database holds nothing of it.
    virtual void importEncounteredError(const Error& error) = 0;
    // The import's transaction was committed.
    virtual void importCompleted() = 0;

    virtual void importStarted() {}
    // Advance the progress by `steps` (always 1).
    virtual void importIncrementedBy(int steps) { (void)steps; }
    // The number of steps the progress shows as complete.
    virtual void importProgressShouldUseMaximumValue(float maximum) { (void)maximum; }
    // A combination of OptionalMethod values.
    virtual int implementedOptionalMethods() const { return 0; }

    // Expires when the delegate is destroyed; checked on the main thread before each call.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};
