/*
 * Runs database recovery from the unlock screen against a sample database whose file has been
 * damaged on purpose. init() reads the rows while the file is still whole, then keeps the bytes of
 * the damaged file, so a test can compare a rebuilt database with the former and an untouched file
 * with the latter. recoveryOnUnlockScreen() has to come first because it opens the document that
 * owns the unlock screen; recover() then answers the prompt and waits for the outcome. Results are
 * judged by the files in the package folder, the alert titles and the locked flag.
 */
#include "support/TestMain.h"
#include "MaintenanceFixture.h"

#include "platform/corekeyloft/MVDMIntegrityChecker.h"
#include "document/OLDatabaseRecovery.h"
#include "document/OLLoginView.h"
#include "document/OLLoginViewController.h"
#include "platform/sealbase/SealbaseErrors.h"

#include <QDir>
#include <QLineEdit>

namespace {
// The rows of the copied tables, as sorted text.
QStringList coreRows(SealbaseManager& manager) {
    // Ids may repeat between tables, so the leading letter keeps the rows apart: a category with
    // id 3, name Mail and a null image becomes "c|3|Mail|".
    QStringList rows;
    for (const char* sql :
         {"SELECT 'c', id, name, image FROM categories", "SELECT 'e', id, name, category_id FROM entries",
          "SELECT 'f', id, entry_id, value FROM fields", "SELECT 't', id, name, mode FROM types"}) {
        for (const SqlRow& row : manager.rowsFor(QString::fromLatin1(sql))) {
            QStringList values;
            for (const QVariant& value : row)
                values << value.toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    // The queries have no ORDER BY, so a rebuilt file may return its rows in another order.
    // Sorting makes the comparison depend on content alone, with duplicates still counted.
    rows.sort();
    return rows;
}
} // namespace

class TestRecovery : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MaintenanceFixture> f;
    // The file's bytes just after the damage, used to prove that a refused or undone recovery left
    // it unchanged.
    QByteArray damaged;
    QStringList rowsBefore;

    QString inFolder(const QString& name) const { return QDir(f->packagePath()).filePath(name); }

    // The unlock screen of a damaged database, the password typed and Ctrl and Alt held.
    OLDatabaseRecovery* recoveryOnUnlockScreen(const QString& password) {
        f->openDocument();
        OLLoginViewController* login = f->document->loginViewController();
        login->activeMasterPasswordField()->setText(password);
        // recoverDb() depends on these held keys; onlyWithCtrlAndAlt() shows that it does nothing
        // with Ctrl alone.
        login->loginView()->flagsChanged(Qt::ControlModifier | Qt::AltModifier);
        return f->document->databaseRecovery();
    }

    // False means either a reported failure or no signal within ten seconds, so callers also check
    // the last alert title. wait() counts only signals that arrive after it starts, so recoverDb()
    // must return before the recovery finishes.
    bool recover(OLDatabaseRecovery* recovery) {
        QSignalSpy finished(recovery, &OLDatabaseRecovery::recoveryFinished);
        f->alerts.addAnswer(1); // Continue
        recovery->recoverDb();
        return finished.wait(10000) && finished.first().first().toBool();
    }

private slots:
    void init() {
        f = std::make_unique<MaintenanceFixture>();
        f->makeSampleDatabase();
        {
            // The inner scope destroys this reader before the file is damaged below.
            SealbaseManager reader(f->databasePath());
            QVERIFY(reader.openKeyloftDatabaseWithPassword(LoginFixture::Password));
            rowsBefore = coreRows(reader);
        }
        // With no rows to start with, an empty rebuild would pass the later comparison.
        QVERIFY(!rowsBefore.isEmpty());
        MaintenanceFixture::damageLastPage(f->databasePath());
        damaged = MaintenanceFixture::contents(f->databasePath());
    }
    void cleanup() { f.reset(); }

    void onlyWithCtrlAndAlt() {
        OLDatabaseRecovery* recovery = recoveryOnUnlockScreen(LoginFixture::Password);
        f->document->loginViewController()->loginView()->flagsChanged(Qt::ControlModifier);
        recovery->recoverDb();
        // Gives deferred work a chance to run, so that the missing alert means something.
        QTest::qWait(20);
        QVERIFY(f->alerts.answeredTitles().isEmpty());
        QCOMPARE(MaintenanceFixture::contents(f->databasePath()), damaged);
    }

    void cancelledOrWrongPasswordChangesNothing() {
        OLDatabaseRecovery* recovery = recoveryOnUnlockScreen(LoginFixture::Password);
        f->alerts.addAnswer(0); // Cancel
        recovery->recoverDb();
        QTest::qWait(20);
        // The second attempt is confirmed but has a wrong password, so it gets past the prompt and
        // fails at the password check.
        f->document->loginViewController()->activeMasterPasswordField()->setText(QStringLiteral("not it"));
        QVERIFY(!recover(recovery));
        QCOMPARE(f->alerts.answeredTitles().last(), QStringLiteral("Incorrect Password"));
        QCOMPARE(MaintenanceFixture::contents(f->databasePath()), damaged);
        QVERIFY(!QFile::exists(inFolder(OLDatabaseRecovery::CorruptDatabaseName)));
        QVERIFY(!QFile::exists(inFolder(OLDatabaseRecovery::NewDatabaseName)));
    }

    void rebuildsTheDamagedDatabase() {
        OLDatabaseRecovery* recovery = recoveryOnUnlockScreen(LoginFixture::Password);
        QVERIFY(recover(recovery));
        QCOMPARE(f->alerts.answeredTitles().last(), QStringLiteral("Created new database from corrupt db"));
        // The old file is kept as it was: the recovery's password check wrote nothing to it.
        QCOMPARE(MaintenanceFixture::contents(inFolder(OLDatabaseRecovery::CorruptDatabaseName)), damaged);
        QVERIFY(!QFile::exists(inFolder(OLDatabaseRecovery::NewDatabaseName)));
        QVERIFY(f->app.locked);
        QVERIFY(!f->document->sealbaseManager()->isOpen());

        SealbaseManager rebuilt(f->databasePath());
        QVERIFY(rebuilt.openKeyloftDatabaseWithPassword(LoginFixture::Password));
        QCOMPARE(coreRows(rebuilt), rowsBefore);
        for (const MVDMIntegrityCheckResult& result : MVDMIntegrityChecker::runChecks(&rebuilt))
            QVERIFY2(result.passed, qPrintable(result.message));
        // Closed before the file's bytes are read and before the next run replaces the file.
        rebuilt.reallyCloseDatabase();

        // A second run replaces the earlier old file.
        const QByteArray firstRebuild = MaintenanceFixture::contents(f->databasePath());
        QVERIFY(recover(recovery));
        QCOMPARE(MaintenanceFixture::contents(inFolder(OLDatabaseRecovery::CorruptDatabaseName)), firstRebuild);
        QVERIFY(f->opensWith(LoginFixture::Password));
    }

    void failedReplacementMovesTheDamagedFileBack() {
        OLDatabaseRecovery* recovery = recoveryOnUnlockScreen(LoginFixture::Password);
        // Move 1 sets the damaged file aside, move 2 is made to fail, and the move back must then
        // succeed, so every call but the second does a real rename.
        int moves = 0;
        recovery->setFileMover([&moves](const QString& from, const QString& to) {
            // The new file cannot take the standard place.
            if (++moves == 2)
                return SealbaseErrors::make(SealbaseErrorIo, QStringLiteral("disk full"));
            return QFile::rename(from, to) ? Error() : SealbaseErrors::make(SealbaseErrorIo, QStringLiteral("rename"));
        });
        QVERIFY(!recover(recovery));
        QCOMPARE(f->alerts.answeredTitles().last(),
                 QStringLiteral("The recovered database could not be moved into place"));
        QCOMPARE(MaintenanceFixture::contents(f->databasePath()), damaged);
        QVERIFY(!QFile::exists(inFolder(OLDatabaseRecovery::CorruptDatabaseName)));
        QVERIFY(f->app.locked);
    }
};

KEYLOFT_TEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
