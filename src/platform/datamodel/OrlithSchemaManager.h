#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <QStringList>

class SealbaseManager;

// Creates and migrates the record tables of a database and installs its initial and
// sample data. Schema versions live in PRAGMA user_version.
class OrlithSchemaManager {
public:
    static constexpr int CurrentSchemaVersion = 31;
    static inline const QString ErrorDomain = QStringLiteral("OrlithSchemaErrorDomain");
    enum ErrorCode { ErrorNewerSchema = 1, ErrorMigrationFailed = 2, ErrorSampleData = 3 };

    explicit OrlithSchemaManager(SealbaseManager* manager);

    // Brings the database to `version` (only CurrentSchemaVersion is known). An empty
    // database gets the whole schema; older versions are upgraded in place; a database
    // written by a newer build (above CurrentSchemaVersion) is refused untouched. A current
    // database that lacks the search index gets it, built from its rows.
    bool migrate(int version, Error* error = nullptr);

    // The standard modes and labels (idempotent).
    bool installInitialData(Error* error = nullptr);

    // Sample data: translated SQL text (see DMSampleDataTranslator), run statement by
    // statement in one transaction.
    void setInitialDataSQL(const QString& sql) { m_sampleSQL = sql; }
    QString initialDataSQL() const { return m_sampleSQL; }
    bool installSampleData(Error* error = nullptr);

    // The sample data of the resource, translated for the running locale.
    static QString bundledSampleDataSQL();
    // The resource as it stands, marks included.
    static QString bundledSampleDataSource();

    // Splits an SQL script into complete statements.
    static QStringList splitStatements(const QString& script);

private:
    bool createSchema(Error* error);
    bool upgradeFrom(int version, Error* error);
    bool ensureSearchIndex(Error* error);
    bool runInTransaction(const QStringList& statements, int errorCode, Error* error);

    SealbaseManager* m_manager;
    QString m_sampleSQL;
};
