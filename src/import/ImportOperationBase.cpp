/*
 * Runs an import from start to result. `main` posts the start, calls the importer's `importFile`,
 * and turns whatever it throws into a rollback followed by one error report. The importer is
 * expected to call `beginTransaction`, then `saveEntry` for its records, then `commitTransaction`;
 * `m_transactionOpen` records where it stands and decides whether a rollback does anything.
 * Reports pass through `post`, which queues them for the main thread together with a weak token of
 * the delegate's life.
 */
#include "import/ImportOperationBase.h"

#include "platform/datamodel/DMSchema.h"
#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DataModelException.h"
#include "import/ISDataFormatException.h"
#include "import/ImportServiceErrorDomain.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/foundation/MainThread.h"

#include <QCoreApplication>

namespace {
const int StatisticsStringType = 3;

// Throws instead of returning null, so callers can use the result without a check.
SealbaseManager* requireDatabase() {
    SealbaseManager* db = DMSql::database();
    if (!db)
        throw DataModelException(DataModelException::DatabaseError, QStringLiteral("No database is open."));
    return db;
}

// The first failing statement throws and the rest are not run; undoing the earlier ones is left to
// the transaction's rollback.
void runAll(SealbaseManager* db, const QStringList& statements) {
    for (const QString& sql : statements) {
        Error error;
        if (!db->execute(sql, &error))
            throw DataModelException(DataModelException::DatabaseError, error.toString());
    }
}
} // namespace

ImportOperationBase::ImportOperationBase(QUrl fileURL) : m_fileURL(std::move(fileURL)) {}

void ImportOperationBase::setDelegate(ImportOperationDelegate* delegate) {
    m_delegate = delegate;
    m_delegateLifetime = delegate ? delegate->lifetime() : std::weak_ptr<const void>();
    // Asked once here, on the creator's thread, so the run never touches the delegate itself.
    m_delegateMethods = delegate ? delegate->implementedOptionalMethods() : 0;
}

// ISDataFormatException derives from std::exception, so its handler must come before the general
// one, or format errors would be reported as unexpected. Each handler rolls back before it posts,
// so the data is already undone when the delegate hears of the failure.
void ImportOperationBase::main() {
    m_transactionOpen = false;
    try {
        postStarted();
        importFile();
    } catch (const ISDataFormatException& exception) {
        rollbackTransaction();
        postError(ImportServiceError::dataFormat(exception.reason()));
    } catch (const DataModelException& exception) {
        rollbackTransaction();
        postError(ImportServiceError::unexpected(exception.reason()));
    } catch (const std::exception& exception) {
        // An ImportException arrives here too; its `what()` is the reason in UTF-8, hence the
        // conversion.
        rollbackTransaction();
        postError(ImportServiceError::unexpected(QString::fromUtf8(exception.what())));
    } catch (...) {
        rollbackTransaction();
        postError(ImportServiceError::unexpected(QStringLiteral("Unknown exception")));
    }
    // Does nothing after a commit or after one of the handlers, since both leave the flag cleared.
    rollbackTransaction(); // a reading that ended without finishing leaves nothing behind
}

bool ImportOperationBase::delegateImplements(ImportOperationDelegate::OptionalMethod method) const {
    return m_delegate && (m_delegateMethods & method) != 0;
}

void ImportOperationBase::post(std::function<void(ImportOperationDelegate&)> call) {
    if (!m_delegate)
        return;
    // Captures copies and not `this`, so a queued call can still run after the operation is gone.
    // The token is tested when the call runs, not when it is posted.
    MainThread::post([delegate = m_delegate, lifetime = m_delegateLifetime, call = std::move(call)]() {
        if (lifetime.lock())
            call(*delegate);
    });
}

void ImportOperationBase::postStarted() {
    if (delegateImplements(ImportOperationDelegate::ImportStarted))
        post([](ImportOperationDelegate& d) { d.importStarted(); });
}

void ImportOperationBase::postIncrement() {
    if (delegateImplements(ImportOperationDelegate::ImportIncrementedBy))
        post([](ImportOperationDelegate& d) { d.importIncrementedBy(1); });
}

void ImportOperationBase::postMaximum(float maximum) {
    if (delegateImplements(ImportOperationDelegate::ImportProgressShouldUseMaximumValue))
        post([maximum](ImportOperationDelegate& d) { d.importProgressShouldUseMaximumValue(maximum); });
}

// Completion and errors are posted without asking `delegateImplements`, because each delegate has
// to implement these two.
void ImportOperationBase::postCompleted() {
    post([](ImportOperationDelegate& d) { d.importCompleted(); });
}

void ImportOperationBase::postError(const Error& error) {
    post([error](ImportOperationDelegate& d) { d.importEncounteredError(error); });
}

void ImportOperationBase::beginTransaction() {
    Error error;
    SealbaseManager* db = requireDatabase();
    if (!db->beginTransaction(&error))
        throw DataModelException(DataModelException::DatabaseError, error.toString());
    // Set after the begin has succeeded but before the statements below, so that a failure in one
    // of them is still rolled back.
    m_transactionOpen = true;
    // Each row indexed by its trigger flushes and merges the index once per statement: the
    // import writes without them and builds the index once before its commit.
    runAll(db, DMSchema::searchIndexSuspendStatements());
}

// The index is rebuilt inside the transaction, so rows and index are committed or undone together.
// If a statement or the commit fails, the flag stays set and the handler in `main` rolls back.
// Without an open transaction the error is still empty, which selects the fixed text.
void ImportOperationBase::commitTransaction() {
    Error error;
    if (m_transactionOpen)
        runAll(requireDatabase(), DMSchema::searchIndexResumeStatements());
    if (!m_transactionOpen || !requireDatabase()->commitTransaction(&error))
        throw DataModelException(DataModelException::DatabaseError,
                                 error ? error.toString() : QStringLiteral("No import transaction is open."));
    m_transactionOpen = false;
}

void ImportOperationBase::rollbackTransaction() {
    if (!m_transactionOpen)
        return;
    // Cleared first, so a second call returns at once and does not reach a transaction begun by
    // someone else.
    m_transactionOpen = false;
    if (SealbaseManager* db = DMSql::database())
        db->rollbackTransaction();
}

void ImportOperationBase::reportStatistics(int action) {
    MVStatisticsMessenger::sharedMessenger().postAction(action, StatisticsStringType);
}

QString ImportOperationBase::tr(const char* text) {
    return QCoreApplication::translate("Import", text);
}

// The name is translated before the lookup, so which label is found depends on the application's
// language.
DMTypePtr ImportOperationBase::label(const char* name) {
    return DMType::typeWithName(tr(name));
}

DMTypePtr ImportOperationBase::label(const char* name, int mode, bool masked) {
    return DMType::findOrCreateTypeWithName(tr(name), mode, masked);
}

// Adds the field even when the value is empty; a caller that wants no empty fields has to filter
// them first.
void ImportOperationBase::addField(DMEntry& entry, const DMTypePtr& label, const QString& value) {
    auto field = DMFieldPtr::create(label);
    field->setValue(value);
    entry.addFieldObject(field);
}

// The setters come before `save` so that it sees them, and the progress step comes last, so an
// entry whose save throws is not counted.
void ImportOperationBase::saveEntry(DMEntry& entry, const DMCategoryPtr& category) {
    entry.setCategory(category);
    entry.setEndSessionWhenSaving(false); // the import's end restarts the polling that ends it
    entry.setDirty(true);
    entry.save();
    postIncrement();
}
