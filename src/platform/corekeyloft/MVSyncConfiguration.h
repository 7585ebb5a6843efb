#pragma once

#include "Error.h"

#include <QString>

#include <mutex>

// Which sync service the database uses and how it stands. Thread-safe.
class MVSyncConfiguration {
public:
    enum ServiceType { NotConfigured = -1, KeyloftCloud = 0, None = 5 };

    int syncServiceType() const;
    void setSyncServiceType(int value);
    int operation() const;
    void setOperation(int value);
    bool hasSyncKey() const;
    void setHasSyncKey(bool value);
    Error haltingError() const;
    void setHaltingError(const Error& value);
    // Forgets the halting error, also the one kept in the user defaults.
    void clearHaltingErrorAndRemoveFromUserDefaults();
    // Automatic push on.
    bool isEnabled() const;
    void setEnabled(bool value);
    bool initializing() const;
    void setInitializing(bool value);
    QString syncTypeMacPreferenceKey() const;
    void setSyncTypeMacPreferenceKey(const QString& value);

private:
    mutable std::mutex m_mutex;
    int m_serviceType = NotConfigured;
    int m_operation = 0;
    bool m_hasSyncKey = false;
    Error m_haltingError;
    bool m_enabled = false;
    bool m_initializing = false;
    QString m_macPreferenceKey;
};
