#pragma once

#include <QString>

// Receives every new text of the sync log while it is set; called from any thread.
class MVRollingLogDelegate {
public:
    virtual ~MVRollingLogDelegate() = default;
    virtual void appendTextToRollingLog(const QString& text) = 0;
};
