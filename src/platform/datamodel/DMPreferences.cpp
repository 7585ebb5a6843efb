/*
 * Reads and changes settings rows through a manager that it does not own and that must outlive it.
 * Changes of several statements run in one transaction as a chain of && conditions, so the first
 * failure skips the rest and leads to a rollback. cleanUp thins out duplicates with keepOne, and
 * the order of its steps matters.
 */
#include "platform/datamodel/DMPreferences.h"

#include "platform/foundation/Logging.h"
#include "platform/sealbase/SealbaseManager.h"

DMPreferences::DMPreferences(SealbaseManager* manager) : m_manager(manager) {}

QVariant DMPreferences::value(const QString& scope, const QString& name) const {
    return m_manager->scalar(QStringLiteral("SELECT value FROM preferences WHERE scope = ? AND name = ? "
                                            "ORDER BY id LIMIT 1;"),
                             {scope, name});
}

bool DMPreferences::setValue(const QString& scope, const QString& name, const QString& value) {
    if (!m_manager->beginTransaction())
        return false;
    // Deleting and inserting leaves one row however many there were before, even none. NULL needs
    // its own test because scope = ? never matches it.
    const bool ok =
        m_manager->execute(QStringLiteral("DELETE FROM preferences WHERE name = ? AND (scope = ? OR scope IS NULL "
                                          "OR scope = '');"),
                           {name, scope}) &&
        m_manager->execute(QStringLiteral("INSERT INTO preferences (id, scope, name, value) "
                                          "VALUES (lower(hex(randomblob(16))), ?, ?, ?);"),
                           {scope, name, value}) &&
        m_manager->commitTransaction();
    if (!ok)
        m_manager->rollbackTransaction();
    return ok;
}

bool DMPreferences::remove(const QString& scope, const QString& name) {
    return m_manager->execute(QStringLiteral("DELETE FROM preferences WHERE scope = ? AND name = ?;"), {scope, name});
}

// The order goes into the SQL text, since an expression cannot be bound, so it must be a constant
// from this code. Rows are told apart by rowid because id may be NULL.
bool DMPreferences::keepOne(const QString& scope, const QString& name, const QString& order) {
    return m_manager->execute(
        QStringLiteral("DELETE FROM preferences WHERE scope = ? AND name = ? AND rowid NOT IN "
                       "(SELECT rowid FROM preferences WHERE scope = ? AND name = ? ORDER BY %1 LIMIT 1);")
            .arg(order),
        {scope, name, scope, name});
}

bool DMPreferences::cleanUp(const QString& scope, const QString& enabledName, const QString& durationName) {
    if (!m_manager->beginTransaction())
        return false;
    // Intervals of 0 and 1 go first, as the ascending order would otherwise keep them: of 1, 300
    // and 60, the 1 is deleted and 60 survives. Missing ids are filled before the last statement
    // because MIN skips NULL and NOT IN is not true for a NULL id.
    const bool ok =
        // An interval of 0 or 1 second is a misplaced flag.
        m_manager->execute(QStringLiteral("DELETE FROM preferences WHERE scope = ? AND name = ? "
                                          "AND CAST(value AS REAL) IN (0.0, 1.0);"),
                           {scope, durationName}) &&
        keepOne(scope, enabledName, QStringLiteral("(CAST(value AS REAL) <> 0) DESC, id IS NULL, id, rowid")) &&
        keepOne(scope, durationName, QStringLiteral("CAST(value AS REAL) ASC, id IS NULL, id, rowid")) &&
        m_manager->execute(
            QStringLiteral("UPDATE preferences SET id = lower(hex(randomblob(16))) WHERE id IS NULL;")) &&
        m_manager->execute(QStringLiteral("DELETE FROM preferences WHERE id NOT IN "
                                          "(SELECT MIN(id) FROM preferences GROUP BY name, scope, value);")) &&
        m_manager->commitTransaction();
    if (!ok) {
        m_manager->rollbackTransaction();
        qCWarning(lcDataModel) << "The preferences clean-up failed and was undone";
    }
    return ok;
}
