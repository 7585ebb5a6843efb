/*
 * Holds the sync state as independent values, each in its own Guarded wrapper that the inline
 * accessors read and replace whole. No lock covers several fields, so two getters called in a row
 * do not form a consistent snapshot, and a get followed by a set is not one atomic step.
 */
#pragma once

#include "platform/foundation/Error.h"
#include "platform/corekeyloft/Guarded.h"

#include <QString>

// Which sync service the database uses and how it stands. Thread-safe.
class MVSyncConfiguration {
public:
    // The accessors pass plain int, so a number outside this list is stored unchecked.
    enum ServiceType { NotConfigured = -1, KeyloftCloud = 0, None = 5 };

    int syncServiceType() const { return m_serviceType.get(); }
    void setSyncServiceType(int type) { m_serviceType.set(type); }
    int operation() const { return m_operation.get(); }
    void setOperation(int operation) { m_operation.set(operation); }
    bool hasSyncKey() const { return m_hasSyncKey.get(); }
    void setHasSyncKey(bool has) { m_hasSyncKey.set(has); }
    Error haltingError() const { return m_haltingError.get(); }
    void setHaltingError(const Error& error) { m_haltingError.set(error); }
    // Forgets the halting error, also the one kept in the user defaults.
    void clearHaltingErrorAndRemoveFromUserDefaults();
    // Automatic push on.
    bool isEnabled() const { return m_enabled.get(); }
    void setEnabled(bool enabled) { m_enabled.set(enabled); }
    bool initializing() const { return m_initializing.get(); }
    void setInitializing(bool initializing) { m_initializing.set(initializing); }
    QString syncTypeMacPreferenceKey() const { return m_macPreferenceKey.get(); }
    void setSyncTypeMacPreferenceKey(const QString& key) { m_macPreferenceKey.set(key); }

private:
    // Starts as NotConfigured (-1), because 0 already means KeyloftCloud.
    Guarded<int> m_serviceType{NotConfigured};
    Guarded<int> m_operation;
    Guarded<bool> m_hasSyncKey;
    // A default-constructed Error means nothing is halting the sync; clearing stores exactly that.
    Guarded<Error> m_haltingError;
    Guarded<bool> m_enabled;
    Guarded<bool> m_initializing;
    Guarded<QString> m_macPreferenceKey;
};
