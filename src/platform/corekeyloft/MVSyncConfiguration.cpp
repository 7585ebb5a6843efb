/*
 * Each accessor takes the one mutex for a single read or write and releases it on return. Getters
 * hand back copies, so a caller can keep the value without holding the lock. Nothing here spans
 * two fields: a caller that reads the service type and then the operation may see a change made in
 * between. The mutex is not recursive, so no accessor may be called while it is held.
 */
#include "MVSyncConfiguration.h"

int MVSyncConfiguration::syncServiceType() const
{
    std::lock_guard lock(m_mutex);
    return m_serviceType;
}

void MVSyncConfiguration::setSyncServiceType(int value)
{
    std::lock_guard lock(m_mutex);
    m_serviceType = value;
}

int MVSyncConfiguration::operation() const
{
    std::lock_guard lock(m_mutex);
    return m_operation;
}

void MVSyncConfiguration::setOperation(int value)
{
    std::lock_guard lock(m_mutex);
    m_operation = value;
}

bool MVSyncConfiguration::hasSyncKey() const
{
    std::lock_guard lock(m_mutex);
    return m_hasSyncKey;
}

void MVSyncConfiguration::setHasSyncKey(bool value)
{
    std::lock_guard lock(m_mutex);
    m_hasSyncKey = value;
}

Error MVSyncConfiguration::haltingError() const
{
    // The copy is made before the lock is released, so a later set does not alter what the caller
    // holds.
    std::lock_guard lock(m_mutex);
    return m_haltingError;
}

void MVSyncConfiguration::setHaltingError(const Error& value)
{
    std::lock_guard lock(m_mutex);
    m_haltingError = value;
}

bool MVSyncConfiguration::isEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

void MVSyncConfiguration::setEnabled(bool value)
{
    std::lock_guard lock(m_mutex);
    m_enabled = value;
}

bool MVSyncConfiguration::initializing() const
{
    std::lock_guard lock(m_mutex);
    return m_initializing;
}

void MVSyncConfiguration::setInitializing(bool value)
{
    std::lock_guard lock(m_mutex);
    m_initializing = value;
}

QString MVSyncConfiguration::syncTypeMacPreferenceKey() const
{
    std::lock_guard lock(m_mutex);
    return m_macPreferenceKey;
}

void MVSyncConfiguration::setSyncTypeMacPreferenceKey(const QString& value)
{
    std::lock_guard lock(m_mutex);
    m_macPreferenceKey = value;
}
