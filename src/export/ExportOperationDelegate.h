#pragma once

#include "export/ExportException.h"

#include <memory>

// The party told about an export: the main window. A run sends exportStarted (the CSV and
// plain-text exports only) and then exactly one of exportCompleted and exportFailed. The
// operation holds the delegate weakly: a delegate destroyed before a call arrives misses it.
class ExportOperationDelegate {
public:
    ExportOperationDelegate() = default;
    virtual ~ExportOperationDelegate() = default;
    ExportOperationDelegate(const ExportOperationDelegate&) = delete;
    ExportOperationDelegate& operator=(const ExportOperationDelegate&) = delete;

    virtual void exportStarted() = 0;
    // The export file has been written.
    virtual void exportCompleted() = 0;
    virtual void exportFailed(const ExportException& exception) = 0;

    // Expires when the delegate is destroyed; checked before each call.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};
