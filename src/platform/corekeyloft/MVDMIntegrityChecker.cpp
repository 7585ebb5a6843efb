/*
 * Runs six read-only checks on a database and gives one result for each, passed or failed.
 * runChecks works on the calling thread: the file check comes first, then the schema version, then
 * four counts of rows whose link leads nowhere. A failed check does not stop the ones after it.
 * start() wraps runChecks in a pool thread and posts status and results back to the main thread,
 * with m_running keeping a second run out until the first has ended.
 */
#include "platform/corekeyloft/MVDMIntegrityChecker.h"

#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/foundation/MainThread.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {
// Limits how many lines of a damaged file's report go into the message, and with it the count: 40
// bad lines are reported as 10.
constexpr int MaxReportedProblems = 10;

QString tr(const char* text) {
    return QCoreApplication::translate("MVDMIntegrityChecker", text);
}

// Builds a result in both its forms. The message stays out of the dictionary, which holds only
// name, outcome and count.
MVDMIntegrityCheckResult result(const QString& name, bool passed, const QString& message, qint64 count = 0) {
    MVDMIntegrityCheckResult r;
    r.name = name;
    r.passed = passed;
    r.message = message;
    r.dictionary = {
        {QStringLiteral("name"), name}, {QStringLiteral("passed"), passed}, {QStringLiteral("count"), count}};
    return r;
}

// SQLite answers a single row "ok" for an intact file and otherwise one row for each problem
// found.
MVDMIntegrityCheckResult fileCheck(SealbaseManager* manager) {
    Error error;
    const SqlRows rows = manager->rowsFor(QStringLiteral("PRAGMA integrity_check;"), {}, &error);
    if (error)
        return result(kMVDMIntegrityCheckIntegrityCheck, false,
                      tr("The database file could not be read: %1").arg(error.toString()));
    QStringList problems;
    for (const SqlRow& row : rows) {
        const QString line = row.value(QStringLiteral("integrity_check")).toString();
        if (line != QLatin1String("ok") && problems.size() < MaxReportedProblems)
            problems << line;
    }
    // An answer without rows is not taken as a pass, since it does not contain the expected "ok".
    if (problems.isEmpty() && !rows.isEmpty())
        return result(kMVDMIntegrityCheckIntegrityCheck, true, QString());
    return result(kMVDMIntegrityCheckIntegrityCheck, false,
                  tr("The database file is damaged: %1").arg(problems.join(QStringLiteral("; "))),
                  qint64(problems.size()));
}

MVDMIntegrityCheckResult schemaCheck(SealbaseManager* manager) {
    const int version = manager->schemaVersion();
    if (version == OrlithSchemaManager::CurrentSchemaVersion)
        return result(kMVDMIntegrityCheckSchemaVersion, true, QString());
    return result(kMVDMIntegrityCheckSchemaVersion, false,
                  tr("The database schema version is %1, expected %2.")
                      .arg(version)
                      .arg(OrlithSchemaManager::CurrentSchemaVersion));
}

// A count of rows that point at nothing; `message` takes the count.
MVDMIntegrityCheckResult linkCheck(SealbaseManager* manager, const QString& name, const QString& countSql,
                                   const char* message) {
    Error error;
    const QVariant count = manager->scalar(countSql, {}, &error);
    // Tested before the number is read: a query that failed may leave no value, which would
    // convert to 0 and look like a pass.
    if (error)
        return result(name, false, tr("A check could not run: %1").arg(error.toString()));
    const qint64 n = count.toLongLong();
    // Zero passes with an empty message. A count of 3 for the categories check fails with "3
    // entries belong to no category." and puts 3 in the dictionary.
    return result(name, n == 0, n == 0 ? QString() : tr(message).arg(n), n);
}
} // namespace

MVDMIntegrityChecker::MVDMIntegrityChecker(SealbaseManager* cipherManager, MVDMIntegrityCheckerDelegate* delegate,
                                           QObject* parent)
    : QObject(parent), m_manager(cipherManager), m_delegate(delegate) {}

QList<MVDMIntegrityCheckResult> MVDMIntegrityChecker::runChecks(SealbaseManager* manager,
                                                                const std::function<void(const QString&)>& status) {
    // The callback is optional, and an empty std::function would throw when called.
    const auto say = [&status](const char* text) {
        if (status)
            status(tr(text));
    };
    QList<MVDMIntegrityCheckResult> results;
    say("Checking the database file...");
    results << fileCheck(manager);
    say("Checking the schema version...");
    results << schemaCheck(manager);
    say("Checking entries and categories...");
    // An entry without a category is valid. The NULL test is needed because SQLite takes NULL NOT
    // IN an empty set as true, so with no categories at all the uncategorised entries would be
    // counted.
    results << linkCheck(
        manager, kMVDMIntegrityCheckEntryCategories,
        QStringLiteral("SELECT COUNT(*) FROM entries WHERE category_id IS NOT NULL AND category_id NOT IN "
                       "(SELECT id FROM categories);"),
        "%1 entries belong to no category.");
    say("Checking fields...");
    results << linkCheck(manager, kMVDMIntegrityCheckFieldEntries,
                         QStringLiteral("SELECT COUNT(*) FROM fields WHERE entry_id NOT IN (SELECT id FROM entries);"),
                         "%1 fields belong to no entry.");
    results << linkCheck(manager, kMVDMIntegrityCheckFieldLabels,
                         QStringLiteral("SELECT COUNT(*) FROM fields WHERE type_id IS NOT NULL AND type_id NOT IN "
                                        "(SELECT id FROM types);"),
                         "%1 fields have a label that does not exist.");
    say("Checking attachments...");
    results << linkCheck(
        manager, kMVDMIntegrityCheckAttachmentEntries,
        QStringLiteral("SELECT COUNT(*) FROM attachments WHERE entry_id NOT IN (SELECT id FROM entries);"),
        "%1 attachments belong to no entry.");
    return results;
}

void MVDMIntegrityChecker::start() {
    // exchange sets the flag and returns its old value in one atomic step, so of two simultaneous
    // calls only one gets through.
    if (m_running.exchange(true))
        return;
    if (m_delegate)
        m_delegate->integrityCheckDidStart(this);
    // The checker may be destroyed while the worker runs, so the posted functions test the
    // QPointer on the main thread before using it. The manager is captured as a plain pointer and
    // must outlive the run, and the delegate must live as long as the checker may call it.
    QPointer<MVDMIntegrityChecker> self(this);
    SealbaseManager* manager = m_manager;
    QThreadPool::globalInstance()->start([self, manager] {
        const QList<MVDMIntegrityCheckResult> results = runChecks(manager, [self](const QString& status) {
            MainThread::post([self, status] {
                if (self && self->m_delegate)
                    self->m_delegate->integrityCheckerUpdatedStatus(self, status);
            });
        });
        MainThread::post([self, results] {
            if (!self)
                return;
            // Cleared before the delegate is told, so the delegate can call start() again from its
            // callback.
            self->m_running = false;
            if (self->m_delegate)
                self->m_delegate->integrityCheckerDidFinishFinding(self, results);
        });
    });
}
