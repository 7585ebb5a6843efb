/*
 * Rebuilds a damaged database into a fresh file and swaps the two. After the confirmation,
 * performRecovery checks the password against the damaged file, creates and migrates a new
 * database beside it, and copyTables attaches the old file and copies the kept tables in one
 * transaction. replaceFiles then renames the old file aside and moves the new one into its place.
 * A failed step skips the ones after it and leaves its reason in the shared Error. Once a rebuild
 * has been tried, the shared manager is closed and the application locked, whatever the result.
 */
#include "document/OLDatabaseRecovery.h"

#include "util/ApplicationDelegate.h"
#include "platform/datamodel/DMSchema.h"
#include "mainwindow/EditWindowController.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "document/OLDocument.h"
#include "document/OLLoginView.h"
#include "document/OLLoginViewController.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/sealbase/SealbaseErrors.h"
#include "platform/sealbase/SealbaseFiles.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/foundation/SecureBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QSet>

namespace {
// The tables that are copied, in this order; every other table starts afresh.
const QStringList CopiedTables{QStringLiteral("categories"), QStringLiteral("entries"), QStringLiteral("fields"),
                               QStringLiteral("types")};

// SQLite keeps a database's rollback journal beside it, under the same name with this suffix, so
// the two files have to be moved or removed together.
QString journalOf(const QString& path) {
    return path + QStringLiteral("-journal");
}

// The columns of `table` in the new schema that the damaged file also has, named, so that
// a file whose columns were added in another order still copies value for value.
QStringList sharedColumns(SealbaseManager* manager, const QString& table, Error* error) {
    QSet<QString> old;
    // The table name is one of our constants, never outside input.
    const SqlRows rows = manager->rowsFor(QStringLiteral("PRAGMA corrupt.table_info(%1);").arg(table), {}, error);
    for (const SqlRow& row : rows)
        old.insert(row.value(QStringLiteral("name")).toString());
    QStringList columns;
    for (const DMSchema::Table& t : DMSchema::tables()) {
        if (t.name != table)
            continue;
        // The names returned are the schema's own, in the schema's order. The file's names are
        // only compared, so no text from the damaged file gets into the SQL built from this list.
        for (const DMSchema::Column& c : t.columns)
            if (old.contains(c.name))
                columns << c.name;
    }
    return columns;
}
} // namespace

OLDatabaseRecovery::OLDatabaseRecovery(OLDocument* document, OLLoginViewController* loginViewController,
                                       QObject* parent)
    : QObject(parent), m_document(document), m_loginViewController(loginViewController) {
    m_moveFile = [](const QString& from, const QString& to) { return SealbaseFiles::replaceFile(from, to); };
}

void OLDatabaseRecovery::alert(const QString& message, const QString& informative, int style) const {
    MVMacAlertController box(message, informative, style);
    box.presentAlert(m_document->windowForSheet());
}

void OLDatabaseRecovery::recoverDb() {
    if (!m_loginViewController->loginView()->cmdAndOptionPressed())
        return;
    MVMacAlertController confirm(
        tr("Recreate new database by attempting to recover corrupt database"),
        tr("You are about to create a new database and copy over your previous database.  The tracking tables that "
           "assist in making decisions when syncing will be recreated.  Only perform this operation if instructed to "
           "do so by a support member.  Are you sure you want to continue?"),
        MVMacAlertController::Critical);
    // The action may run after this object is gone, so it holds a guarded pointer, which turns
    // null then, rather than a plain one.
    QPointer<OLDatabaseRecovery> self(this);
    confirm.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel));
    confirm.addAction(MVAlertAction::actionWithTitle(tr("Continue"), MVAlertAction::Default, [self] {
        if (self)
            self->performRecovery();
    }));
    confirm.presentAlert(m_document->windowForSheet());
}

void OLDatabaseRecovery::performRecovery() {
    QString password = m_loginViewController->activeMasterPasswordField()->text();
    SealbaseManager* shared = m_document->sealbaseManager();
    const QString databasePath = shared->databasePath();

    // The password is checked against the damaged file without opening it as an unlock
    // would: the document's handling of an open (migration, clean-ups, the unlocked state)
    // must not run on a damaged file.
    Error checkError;
    if (!shared->checkPassword(password, &checkError)) {
        // The local copy of the password is wiped on this early way out and again below, once
        // copyTables no longer needs it.
        wipeString(password);
        if (checkError.code() == SealbaseErrorWrongPassword)
            alert(tr("Incorrect Password"),
                  tr("The password you entered doesn't match the password of the corrupt database"),
                  MVMacAlertController::Warning);
        else
            alert(checkError.localizedDescription(), checkError.failureReason(), MVMacAlertController::Critical);
        emit recoveryFinished(false);
        return;
    }

    // The new file is made in the damaged file's own folder, so the later moves are renames within
    // one directory.
    const QString folder = QFileInfo(databasePath).absolutePath();
    const QString newPath = QDir(folder).filePath(NewDatabaseName);
    // What an earlier, failed run left: only ever a derived copy.
    SealbaseFiles::removeIfPresent(journalOf(newPath));
    SealbaseFiles::removeIfPresent(newPath);

    Error error;
    bool success = false;
    {
        SealbaseManager target(newPath);
        // The key depends on the iteration count. With another count here, the shared manager
        // could not open the new file with the same password once it is in place.
        target.setKdfIterations(shared->kdfIterations());
        // Prepared as for a first run, without a session: nothing syncs from this copy.
        OrlithSchemaManager schema(&target);
        // The order matters: tables need the migrated schema, and the initial data goes in before
        // the copy, which empties the copied tables again. Tables that are not copied keep their
        // initial rows. The first failure stops the chain, so the error is that step's.
        if (target.createKeyloftDatabaseWithPassword(password, &error) &&
            schema.migrate(OrlithSchemaManager::CurrentSchemaVersion, &error) && schema.installInitialData(&error) &&
            copyTables(&target, databasePath, password, &error)) {
            // The connection must let go of the new file before replaceFiles renames it.
            target.reallyCloseDatabase();
            success = replaceFiles(databasePath, newPath, &error);
        }
        // Closes the file after a failed step too; after a success it merely repeats the close
        // above.
        target.reallyCloseDatabase();
    }
    wipeString(password);
    if (success) {
        alert(tr("Created new database from corrupt db"),
              tr("The new database has been moved into the standard location, the old database has been named "
                 "orlith-corrupt.db"),
              MVMacAlertController::Critical);
    } else {
        qCWarning(lcDocument).noquote() << "The database could not be recovered:" << error.toString();
        alert(error.localizedDescription(), error.failureReason(), MVMacAlertController::Critical);
    }
    // Done after success and failure alike, so that the next unlock starts from whichever file now
    // stands at the standard path. The signal comes last, when the lock state is already set.
    shared->reallyCloseDatabase();
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->setIsLocked(true);
    emit recoveryFinished(success);
}

bool OLDatabaseRecovery::copyTables(SealbaseManager* target, const QString& damagedPath, const QString& password,
                                    Error* error) {
    // Path and password are bound as values, so quotes in either cannot break the statement.
    if (!target->execute(QStringLiteral("ATTACH DATABASE ? AS corrupt KEY ?;"), {damagedPath, password}, error))
        return false;
    bool copied = target->beginTransaction(error);
    // All four tables are emptied before the first is filled, inside the transaction. Initial rows
    // left here could clash with the copied ones or appear beside them.
    for (const QString& table : CopiedTables)
        copied = copied && target->execute(QStringLiteral("DELETE FROM %1;").arg(table), error);
    for (const QString& table : CopiedTables) {
        if (!copied)
            break;
        // With columns a, b and c in the new schema and b, a in the old file, this gives "a, b":
        // both sides of the INSERT name them in that order, and c takes its default.
        const QString columns = sharedColumns(target, table, error).join(QStringLiteral(", "));
        copied = !columns.isEmpty() &&
                 target->execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM corrupt.%1;").arg(table, columns),
                                 error);
    }
    copied = copied && target->commitTransaction(error);
    if (!copied) {
        // An empty column list ends the copy without an SQL error, so a reason is supplied here;
        // one that is already set is kept.
        if (error && !*error)
            Error::set(error,
                       SealbaseErrors::make(SealbaseErrorSql, tr("The damaged database has no readable tables.")));
        target->rollbackTransaction();
    }
    // A separate Error keeps a failed detach from replacing the copy's own reason. The detach has
    // to follow the commit or rollback, as SQLite will not detach a database that an open
    // transaction is using.
    Error ignored;
    target->execute(QStringLiteral("DETACH DATABASE corrupt;"), &ignored);
    return copied;
}

bool OLDatabaseRecovery::replaceFiles(const QString& databasePath, const QString& newPath, Error* error) {
    // The name is fixed, so a damaged file kept by an earlier run is replaced by this one.
    const QString corruptPath = QDir(QFileInfo(databasePath).absolutePath()).filePath(CorruptDatabaseName);
    // A journal of the damaged file goes with it: it must never be played onto the new file.
    const auto moveWithJournal = [this](const QString& from, const QString& to) -> Error {
        // An Error tests true when it holds a failure, so the body of each such "if" is the
        // failure path.
        if (Error e = m_moveFile(from, to))
            return e;
        // A journal already lying at the destination belongs to another file and must not be
        // paired with the one just moved there.
        SealbaseFiles::removeIfPresent(journalOf(to));
        if (QFileInfo::exists(journalOf(from)))
            return m_moveFile(journalOf(from), journalOf(to));
        return {};
    };
    if (Error e = moveWithJournal(databasePath, corruptPath))
        return Error::set(
            error, Error(e.domain(), e.code(), tr("The damaged database could not be renamed"), e.failureReason()));
    if (Error e = m_moveFile(newPath, databasePath)) {
        // Back where it was, so that no data is lost and the next start does not take the
        // folder for a new installation.
        const Error back = moveWithJournal(corruptPath, databasePath);
        if (back)
            qCCritical(lcDocument).noquote() << "The damaged database could not be moved back:" << back.toString();
        // Domain and code stay those of the failed move, not of the move back; the result of the
        // move back only chooses the text that tells the user where the old data is.
        return Error::set(error, Error(e.domain(), e.code(), tr("The recovered database could not be moved into place"),
                                       back ? tr("The old database is kept as %1.").arg(CorruptDatabaseName)
                                            : tr("The old database was left in place.")));
    }
    return true;
}
