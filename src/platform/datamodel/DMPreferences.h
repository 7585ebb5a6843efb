#pragma once

#include <QString>
#include <QVariant>

class SealbaseManager;

// The `preferences` table: per-database settings as (id, scope, name, value) rows, always
// written with bound parameters. One row per scope and name is the rule.
class DMPreferences {
public:
    explicit DMPreferences(SealbaseManager* manager);

    // The value of the scope's row, or an invalid QVariant when there is none.
    QVariant value(const QString& scope, const QString& name) const;
    // Replaces the scope's rows of that name (and id-less or scope-less leftovers) by one.
    bool setValue(const QString& scope, const QString& name, const QString& value);
    bool remove(const QString& scope, const QString& name);

    // The one-time clean-up of duplicate and id-less rows. Auto-lock rows are compared as
    // numbers: of several rows one survives, preferring an enabled flag and, for the
    // interval, the smallest positive number of seconds; nothing else is lost.
    bool cleanUp(const QString& scope, const QString& enabledName, const QString& durationName);

private:
    bool keepOne(const QString& scope, const QString& name, const QString& order);

    SealbaseManager* m_manager;
};
