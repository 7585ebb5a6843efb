/*
 * Brings a database to the current schema version and fills it with modes, labels and optional
 * sample rows. migrate reads the stored version and then builds everything, adds what is missing,
 * or only checks the search index. Each of these paths collects SQL statements and hands them to
 * runInTransaction as one batch, in which the new version number comes last. installInitialData
 * and installSampleData write into those tables, so migrate has to run before them.
 */
#include "platform/datamodel/OrlithSchemaManager.h"

#include "platform/datamodel/DMMode.h"
#include "platform/datamodel/DMSampleDataTranslator.h"
#include "platform/datamodel/DMSchema.h"
#include "platform/datamodel/DMSql.h"
#include "platform/foundation/Logging.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>

namespace {
// The name is the untranslated source text; installInitialData looks up its translation when it
// writes the row.
struct StandardLabel {
    const char* name;
    int mode;
};

// The labels of a new database. Masking follows the mode (password, PIN, one-time codes).
const StandardLabel kStandardLabels[] = {
    {QT_TRANSLATE_NOOP("OrlithSchemaManager", "Username"), DMModePlainText},
    {QT_TRANSLATE_NOOP("OrlithSchemaManager", "Password"), DMModePasswordMode},
    {QT_TRANSLATE_NOOP("OrlithSchemaManager", "PIN"), DMModePINMode},
    {QT_TRANSLATE_NOOP("OrlithSchemaManager", "Website"), DMModeURLMode},
    {QT_TRANSLATE_NOOP("OrlithSchemaManager", "Email"), DMModeEmailMode},
    {QT_TRANSLATE_NOOP("OrlithSchemaManager", "Phone"), DMModePhoneMode},
    {QT_TRANSLATE_NOOP("OrlithSchemaManager", "Note"), DMModeNoteMode},
    {QT_TRANSLATE_NOOP("OrlithSchemaManager", "Date"), DMModeDateMode},
    {QT_TRANSLATE_NOOP("OrlithSchemaManager", "Number"), DMModeNumberMode},
    {QT_TRANSLATE_NOOP("OrlithSchemaManager", "2-Step Code"), DMModeTOTPMode},
    {QT_TRANSLATE_NOOP("OrlithSchemaManager", "Account Number"), DMModeNumberMode},
};

// Puts a failure into this class's domain with one of its codes, while the database layer's own
// text travels along as description and reason.
Error schemaError(int code, const QString& description, const QString& reason = {}) {
    return Error(OrlithSchemaManager::ErrorDomain, code, description, reason);
}
} // namespace

OrlithSchemaManager::OrlithSchemaManager(SealbaseManager* manager) : m_manager(manager) {}

bool OrlithSchemaManager::migrate(int version, Error* error) {
    if (!m_manager || !m_manager->isOpen())
        return Error::set(error, schemaError(ErrorMigrationFailed, QStringLiteral("The database is not open.")));
    if (version != CurrentSchemaVersion)
        return Error::set(error,
                          schemaError(ErrorMigrationFailed, QStringLiteral("Unknown schema version %1.").arg(version)));
    const int found = m_manager->schemaVersion();
    // With CurrentSchemaVersion at 31, a stored 32 stops here before anything is written, 31 gets
    // only the search index check, 30 goes to upgradeFrom, and 0, SQLite's value for a file that
    // was never stamped, leads to createSchema.
    if (found > CurrentSchemaVersion) {
        qCWarning(lcDataModel) << "Refusing database of newer schema version" << found;
        return Error::set(
            error,
            schemaError(ErrorNewerSchema,
                        QCoreApplication::translate("OrlithSchemaManager",
                                                    "This database was made by a newer version of Keyloft."),
                        QStringLiteral("Schema version %1 is newer than %2.").arg(found).arg(CurrentSchemaVersion)));
    }
    if (found == CurrentSchemaVersion)
        return ensureSearchIndex(error);
    return found == 0 ? createSchema(error) : upgradeFrom(found, error);
}

// Tables come first because an index can only be created on a table that exists. The version
// number is written in the same transaction, so a failure that rolls back the tables takes the
// number back too.
bool OrlithSchemaManager::createSchema(Error* error) {
    QStringList statements;
    for (const DMSchema::Table& table : DMSchema::tables())
        statements << DMSchema::createStatement(table);
    statements << DMSchema::indexStatements();
    statements << DMSchema::searchIndexStatements();
    statements << QStringLiteral("PRAGMA user_version = %1;").arg(CurrentSchemaVersion);
    return runInTransaction(statements, ErrorMigrationFailed, error);
}

bool OrlithSchemaManager::ensureSearchIndex(Error* error) {
    const QStringList objects = DMSchema::searchIndexObjects();
    QVariantList params;
    for (const QString& name : objects)
        params << name;
    Error readError;
    // One placeholder is made per name, so three objects give IN (?,?,?). Only the number of hits
    // is compared: two found out of three means the index is incomplete and gets rebuilt.
    const QVariant present = m_manager->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (%1);")
                                                   .arg(QStringList(objects.size(), QStringLiteral("?")).join(u',')),
                                               params, &readError);
    // Tested before the count is used, so that a failed read is reported and not mistaken for a
    // missing index.
    if (readError)
        return Error::set(
            error, schemaError(ErrorMigrationFailed, readError.localizedDescription(), readError.failureReason()));
    if (present.toInt() == objects.size())
        return true;
    // Made by a build without the index, or left incomplete: whatever is there may have
    // missed writes, so the whole index is built again from the rows.
    qCInfo(lcDataModel) << "Building the search index";
    return runInTransaction(DMSchema::searchIndexStatements() + DMSchema::searchIndexRebuildStatements(),
                            ErrorMigrationFailed, error);
}

// Works from the difference between the live columns and the declared ones, not step by step
// through versions; the version is only logged, so 12 and 30 take the same path. Tables and
// columns that are no longer declared stay as they are.
bool OrlithSchemaManager::upgradeFrom(int version, Error* error) {
    qCInfo(lcDataModel) << "Upgrading schema from version" << version << "to" << CurrentSchemaVersion;
    // Older layouts hold a subset of today's tables and columns: add what is missing.
    QStringList statements;
    for (const DMSchema::Table& table : DMSchema::tables()) {
        Error readError;
        const SqlRows info =
            m_manager->rowsFor(QStringLiteral("SELECT name FROM pragma_table_info(?);"), {table.name}, &readError);
        if (readError)
            return Error::set(
                error, schemaError(ErrorMigrationFailed, readError.localizedDescription(), readError.failureReason()));
        if (info.isEmpty()) {
            statements << DMSchema::createStatement(table);
            continue;
        }
        QSet<QString> present;
        for (const SqlRow& row : info)
            present.insert(row.value(QStringLiteral("name")).toString());
        for (const DMSchema::Column& column : table.columns) {
            if (present.contains(column.name))
                continue;
            statements << DMSchema::addColumnStatement(table, column);
            // Rows that were there before the column may hold NULL in it, hence the fill. It is
            // pasted in as an SQL expression and not bound, so a text value must carry its own
            // quotes. Table t, column c and fill 0 give UPDATE t SET c = 0 WHERE c IS NULL;
            if (!column.fill.isEmpty())
                statements << QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL;")
                                  .arg(table.name, column.name, column.fill);
        }
    }
    // Has to follow the column changes, since an index may name a column that was only just added.
    // The search index is also rebuilt, so that rows older than the index are found.
    statements << DMSchema::indexStatements();
    statements << DMSchema::searchIndexStatements() << DMSchema::searchIndexRebuildStatements();
    statements << QStringLiteral("PRAGMA user_version = %1;").arg(CurrentSchemaVersion);
    return runInTransaction(statements, ErrorMigrationFailed, error);
}

// Joins a transaction that the caller has already opened and then neither commits nor rolls back.
// In that case a caller that gets false must roll back itself, because the statements before the
// failed one are still pending in its transaction.
bool OrlithSchemaManager::runInTransaction(const QStringList& statements, int errorCode, Error* error) {
    const bool own = !m_manager->inTransaction();
    Error failure;
    if (own && !m_manager->beginTransaction(&failure))
        return Error::set(error, schemaError(errorCode, failure.localizedDescription(), failure.failureReason()));
    for (const QString& sql : statements) {
        if (!m_manager->execute(sql, QVariantList{}, &failure)) {
            if (own)
                m_manager->rollbackTransaction();
            qCWarning(lcDataModel).noquote() << "Schema statement failed:" << failure.toString();
            return Error::set(error, schemaError(errorCode, failure.localizedDescription(), failure.failureReason()));
        }
    }
    // A failed commit can leave the transaction open, as SQLite does when the database is busy, so
    // it is ended here before returning.
    if (own && !m_manager->commitTransaction(&failure)) {
        m_manager->rollbackTransaction();
        return Error::set(error, schemaError(errorCode, failure.localizedDescription(), failure.failureReason()));
    }
    return true;
}

// Modes and labels are added as one unit when the transaction is opened here; inside a caller's
// transaction, undoing a partial set is left to the caller.
bool OrlithSchemaManager::installInitialData(Error* error) {
    if (!m_manager || !m_manager->isOpen())
        return Error::set(error, schemaError(ErrorMigrationFailed, QStringLiteral("The database is not open.")));
    const bool own = !m_manager->inTransaction();
    Error failure;
    if (own && !m_manager->beginTransaction(&failure))
        return Error::set(error, failure);
    // Passes the manager's error on as it is, without the domain and code that runInTransaction
    // would put on it.
    auto fail = [&](const Error& e) {
        if (own)
            m_manager->rollbackTransaction();
        return Error::set(error, e);
    };
    for (int value : DMMode::standardValues()) {
        // The value is bound twice, once to be stored and once for the NOT EXISTS test that makes
        // a second run insert nothing. An existing row with that value is left alone, including
        // its name and masking.
        const bool ok = m_manager->execute(
            QStringLiteral("INSERT INTO modes (id, value, name, is_masked, created_at, updated_at) "
                           "SELECT ?, ?, ?, ?, datetime('now'), datetime('now') "
                           "WHERE NOT EXISTS (SELECT 1 FROM modes WHERE value = ?);"),
            {DMSql::newKey(), value, DMMode::standardName(value), DMMode::isMaskedByDefault(value) ? 1 : 0, value},
            &failure);
        if (!ok)
            return fail(failure);
    }
    for (const StandardLabel& label : kStandardLabels) {
        // The translated name is both stored and compared, so a repeated run skips a label only if
        // its translation is the same as before.
        const QString name = QCoreApplication::translate("OrlithSchemaManager", label.name);
        const bool ok = m_manager->execute(
            QStringLiteral("INSERT INTO types (id, name, mode, is_masked, created_at, updated_at) "
                           "SELECT ?, ?, ?, ?, datetime('now'), datetime('now') "
                           "WHERE NOT EXISTS (SELECT 1 FROM types WHERE name = ?);"),
            {DMSql::newKey(), name, label.mode, DMMode::isMaskedByDefault(label.mode) ? 1 : 0, name}, &failure);
        if (!ok)
            return fail(failure);
    }
    if (own && !m_manager->commitTransaction(&failure))
        return fail(failure);
    return true;
}

bool OrlithSchemaManager::installSampleData(Error* error) {
    if (!m_manager || !m_manager->isOpen())
        return Error::set(error, schemaError(ErrorSampleData, QStringLiteral("The database is not open.")));
    const QStringList statements = splitStatements(m_sampleSQL);
    // A script that is unset or holds only "--" comments counts as success, and no transaction is
    // opened for it.
    if (statements.isEmpty())
        return true;
    return runInTransaction(statements, ErrorSampleData, error);
}

// Q_INIT_RESOURCE cannot be used inside a namespace, so this is a static function at file level.
// The call registers the resource even when this code is linked from a static library, where it
// could otherwise be left out.
static void initDataModelResources() {
    Q_INIT_RESOURCE(datamodel);
}

QString OrlithSchemaManager::bundledSampleDataSource() {
    initDataModelResources();
    QFile file(QStringLiteral(":/datamodel/KeyloftInitialData.sql"));
    // The failure is only logged; callers see it as an empty string.
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcDataModel) << "Sample data resource is missing";
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString OrlithSchemaManager::bundledSampleDataSQL() {
    return DMSampleDataTranslator::translate(bundledSampleDataSource());
}

// Tries a cut at every semicolon and keeps it only if sqlite3_complete accepts the text since the
// last cut. Semicolons in quotes, comments or trigger bodies therefore do not split: in INSERT
// INTO t VALUES('a;b'); the first is passed over and the second ends the statement.
QStringList OrlithSchemaManager::splitStatements(const QString& script) {
    QStringList statements;
    // sqlite3_complete takes UTF-8, and in UTF-8 the byte of a semicolon cannot occur within a
    // longer character, so a search by bytes is exact.
    const QByteArray utf8 = script.toUtf8();
    qsizetype start = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8.at(i) != ';')
            continue;
        const QByteArray candidate = utf8.mid(start, i - start + 1);
        if (sqlite3_complete(candidate.constData())) {
            const QString statement = QString::fromUtf8(candidate).trimmed();
            // A doubled semicolon leaves a bare ";" as a candidate, which is complete but empty
            // and is dropped.
            if (statement != QStringLiteral(";"))
                statements << statement;
            start = i + 1;
        }
    }
    // A tail without a closing semicolon is kept unless it holds only comments.
    const QString rest = QString::fromUtf8(utf8.mid(start)).trimmed();
    const QStringList lines = rest.split(u'\n', Qt::SkipEmptyParts);
    const bool onlyComments = std::all_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.trimmed().isEmpty() || line.trimmed().startsWith(QStringLiteral("--"));
    });
    if (!rest.isEmpty() && !onlyComments)
        statements << rest;
    return statements;
}
