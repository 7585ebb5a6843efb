/*
 * Drives the upkeep of a database through the document's own sheets: changing the master password,
 * backing up and reverting, compacting, checking integrity and showing the figures. Each test
 * starts from a fresh, unlocked sample database in a MaintenanceFixture, opens a sheet through the
 * document, operates it, and then examines the result on disk as well as on the sheet. Much of the
 * work finishes later, so the tests wait for a signal or poll. Answers to alerts are queued in the
 * fixture before the action that raises them. Preferences are process-wide, so cleanup() removes
 * the ones that the tests set.
 */
#include "support/TestMain.h"
#include "MaintenanceFixture.h"

#include "document/BackupSheetController.h"
#include "platform/datamodel/DMNotifications.h"
#include "document/GetInfoWindowController.h"
#include "platform/corekeyloft/MVDMIntegrityChecker.h"
#include "platform/bioauth/MVKeychainItem.h"
#include "quickaccess/MVPasswordGeneratorPanelController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/foundation/NotificationCenter.h"
#include "document/OLBackupFolder.h"
#include "document/OLBackupNode.h"
#include "document/OLCompactDatabaseWindowController.h"
#include "document/OLIntegrityCheckWindow.h"
#include "document/OLPasswordResetController.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Must differ from LoginFixture::Password, since the tests tell the old state from the new by
// which of the two opens the file.
const QString NewPassword = QStringLiteral("a brand new master password");

// Returns the secret that the store hands to the callback. The callback writes to a local variable
// by reference, so this works only with a store that calls back before readSecret returns. Without
// a stored secret the result is whatever the callback was given, or empty.
SecureBytes keyringPassword(MemorySecretStore& store) {
    SecureBytes held;
    store.readSecret(OLTouchIDKeychainAccountName, [&held](int, SecureBytes secret) { held = std::move(secret); });
    return held;
}
} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MaintenanceFixture> f;
    // Gives the path without creating the folder. A test that needs files there beforehand makes
    // it itself.
    QString backupFolder() const { return f->dir.filePath(QStringLiteral("Backups")); }
    SealbaseManager* manager() { return f->document->sealbaseManager(); }

    // Opens the sheet and fills its three fields but does not submit. The document's
    // changePassword() shows the sheet, and the sheet's method of the same name starts the change.
    OLPasswordResetController* typeIntoPasswordSheet(const QString& current, const QString& fresh,
                                                     const QString& verify) {
        f->document->changePassword();
        OLPasswordResetController* sheet = f->document->passwordResetController();
        sheet->oldPasswordField()->setText(current);
        sheet->changePasswordField()->setText(fresh);
        sheet->verifyPasswordField()->setText(verify);
        return sheet;
    }

    // Makes the given rows the whole selection by clearing the earlier one first. The rows must
    // exist, because the item is used without a null check.
    void selectRows(BackupSheetController* backups, const QList<int>& rows) {
        backups->tableView()->clearSelection();
        for (int row : rows)
            backups->tableView()->item(row)->setSelected(true);
    }

private slots:
    void init() {
        // The fixture comes first because backupFolder() lies in its directory. The backup
        // preference is set before the database is made and unlocked, so the document does not
        // start with another folder.
        f = std::make_unique<MaintenanceFixture>();
        UserDefaults::standard().setString(OLBackupPathPreferenceKey, backupFolder());
        f->makeSampleDatabase();
        f->unlock();
    }
    void cleanup() {
        // The fixture goes before the preferences, because an open backup sheet follows changes of
        // the folder preference and would otherwise react to its removal.
        f.reset();
        UserDefaults::standard().removeObject(OLBackupPathPreferenceKey);
        UserDefaults::standard().removeObject(OLTouchIDEnabledKey);
    }

    // The master password.

    void refusedChanges_data() {
        // label is the object name of the one error label that should show. currentAfter is what
        // remains in the current password field: nothing when that password was wrong, the typed
        // text when the fault lies in the new one.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("verify");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("currentAfter");
        QTest::newRow("current differs in case")
            << LoginFixture::Password.toUpper() << NewPassword << NewPassword << "authenticationErrorLabel"
            << "";
        // Four spaces count as blank, although the field is not empty and both entries agree.
        QTest::newRow("new of spaces only") << LoginFixture::Password << "    "
                                            << "    "
                                            << "blankErrorLabel" << LoginFixture::Password;
        // The extra space makes the entries differ, so neither may be trimmed before they are
        // compared.
        QTest::newRow("confirmation with a trailing space")
            << LoginFixture::Password << NewPassword << NewPassword + " "
            << "confirmationErrorLabel" << LoginFixture::Password;
    }
    void refusedChanges() {
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, verify);
        QFETCH(QString, label);
        QFETCH(QString, currentAfter);
        OLPasswordResetController* sheet = typeIntoPasswordSheet(current, fresh, verify);
        sheet->changePassword();
        // Going through the four labels proves that the expected one shows and that the others do
        // not. isVisibleTo asks about the label relative to its window, whether or not the window
        // itself is on the screen.
        for (QLabel* each : {sheet->authenticationErrorLabel(), sheet->blankErrorLabel(),
                             sheet->confirmationErrorLabel(), sheet->lengthErrorLabel()})
            QCOMPARE(each->isVisibleTo(sheet->window()), each->objectName() == label);
        QCOMPARE(sheet->oldPasswordField()->text(), currentAfter);
        // Both new password fields are emptied after a refusal of any of these kinds, so a new
        // attempt starts with typing them again.
        QVERIFY(sheet->changePasswordField()->text().isEmpty());
        QVERIFY(sheet->verifyPasswordField()->text().isEmpty());
        // The sheet stays up with its button usable, ready for another attempt.
        QVERIFY(sheet->submitButton()->isEnabled());
        QVERIFY(sheet->isSheetVisible());
        // A refusal must change neither the password held in memory nor the one that opens the
        // file.
        QCOMPARE(manager()->cachedPassword().toString(), LoginFixture::Password);
        QVERIFY(f->opensWith(LoginFixture::Password));
    }

    // keyringStatus is the status the store fails with, 0 meaning that it works. keyringFollows
    // tells whether the stored secret should be the new password afterwards, and alert whether a
    // message is expected. The database itself is rekeyed in every row.
    void changeRekeysTheDatabase_data() {
        QTest::addColumn<bool>("biometricUnlock");
        QTest::addColumn<int>("keyringStatus");
        QTest::addColumn<bool>("keyringFollows");
        QTest::addColumn<bool>("alert");
        QTest::newRow("fingerprint unlock on: the keyring item follows") << true << 0 << true << false;
        QTest::newRow("fingerprint unlock off: the keyring item is left alone") << false << 0 << false << false;
        // A prompt cancelled by the user is a choice rather than a failure, so it stays silent.
        // The next row, where the keyring refuses, has to be reported.
        QTest::newRow("keyring prompt cancelled: no alert")
            << true << int(MVBioAuthStatusUserCancelled) << false << false;
        QTest::newRow("keyring refuses: an alert, the change completes")
            << true << int(MVBioAuthStatusInteractionNotAllowed) << false << true;
    }
    void changeRekeysTheDatabase() {
        QFETCH(bool, biometricUnlock);
        QFETCH(int, keyringStatus);
        QFETCH(bool, keyringFollows);
        QFETCH(bool, alert);
        UserDefaults::standard().setBool(OLTouchIDEnabledKey, biometricUnlock);
        // The old password is stored while the store still works. With failWithStatus set first,
        // this write would fail too and there would be nothing to compare later.
        f->store->writeSecret(OLTouchIDKeychainAccountName, SecureBytes::fromString(LoginFixture::Password),
                              [](int) {});
        f->store->failWithStatus = keyringStatus;
        OLPasswordResetController* sheet = typeIntoPasswordSheet(LoginFixture::Password, NewPassword, NewPassword);
        // The spy is connected before the change starts. Its wait() counts signals that arrive
        // during the wait, so the change must finish after changePassword() has returned.
        QSignalSpy finished(sheet, &OLPasswordResetController::passwordChangeFinished);
        sheet->changePassword();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), true);

        QVERIFY(!sheet->isRekeyUnderway());
        QVERIFY(!sheet->isSheetVisible());
        QVERIFY(sheet->oldPasswordField()->text().isEmpty());
        // Memory and file must agree: the cached password is the new one, the database is still
        // open, and the file opens with the new password but not with the old.
        QCOMPARE(manager()->cachedPassword().toString(), NewPassword);
        QVERIFY(manager()->isOpen());
        QVERIFY(!f->opensWith(LoginFixture::Password));
        QVERIFY(f->opensWith(NewPassword));
        QVERIFY(MVSession::sharedSession().isSessionRunning());
        // The failure is lifted so that the store can be read. What it holds was decided while the
        // failure was in force.
        f->store->failWithStatus = 0;
        QCOMPARE(keyringPassword(*f->store).toString(), keyringFollows ? NewPassword : LoginFixture::Password);
        // The expected title comes from the same status-to-message function, so the test checks
        // which error is shown without repeating its wording.
        QCOMPARE(f->alerts.answeredTitles(),
                 alert ? QStringList{MVKeychainItem::errorMessageForStatus(keyringStatus).localizedDescription()}
                       : QStringList());
    }

    void failedRekeyKeepsTheOldPassword() {
        // Fingerprint unlock is on, so a keyring item that was updated despite the failed rekey
        // would show in the last check.
        UserDefaults::standard().setBool(OLTouchIDEnabledKey, true);
        f->store->writeSecret(OLTouchIDKeychainAccountName, SecureBytes::fromString(LoginFixture::Password),
                              [](int) {});
        // The rekey's new file cannot be made where a folder stands.
        QVERIFY(QDir().mkpath(f->databasePath() + QStringLiteral(".rekey/blocked")));
        OLPasswordResetController* sheet = typeIntoPasswordSheet(LoginFixture::Password, NewPassword, NewPassword);
        QSignalSpy finished(sheet, &OLPasswordResetController::passwordChangeFinished);
        sheet->changePassword();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), false);
        // Polled, because the alert may be answered a little after the signal has arrived.
        QTRY_COMPARE(f->alerts.answeredTitles(), QStringList{"An error occured while re-keying the database."});
        QVERIFY(!sheet->isRekeyUnderway());
        // Memory, file and keyring must all stay with the old password. If one of them moved on
        // alone, the user could be left with a password that no longer fits the database.
        QCOMPARE(manager()->cachedPassword().toString(), LoginFixture::Password);
        QVERIFY(f->opensWith(LoginFixture::Password));
        QVERIFY(!f->opensWith(NewPassword));
        QCOMPARE(keyringPassword(*f->store).toString(), LoginFixture::Password);
    }

    void generatorSuggestionFillsOnlyTheNewPassword() {
        OLPasswordResetController* sheet = typeIntoPasswordSheet(LoginFixture::Password, QString(), QString());
        // Calls the document directly in place of the panel, which is why the panel argument is
        // null. The confirmation must stay empty, so the user still has to repeat the suggested
        // password.
        f->document->passwordGeneratorPanelDidChoose(nullptr, NewPassword);
        QCOMPARE(sheet->changePasswordField()->text(), NewPassword);
        QVERIFY(sheet->verifyPasswordField()->text().isEmpty());
    }

    void generatorPanelChoosesIntoTheOpenSheetAndCloses() {
        OLPasswordResetController* sheet = typeIntoPasswordSheet(LoginFixture::Password, QString(), QString());
        f->document->generatePassword();
        MVPasswordGeneratorPanelController* generator = f->document->passwordGeneratorController();
        QVERIFY(generator->isWindowVisible());
        // Choosing makes sense here because the password sheet is up to receive the suggestion.
        QVERIFY(generator->enableChooseSuggestion());
        QCOMPARE(generator->chooseButton()->text(), QStringLiteral("Choose Suggestion"));
        // Read before choosing, since choosing closes the panel. The sheet must receive exactly
        // this text.
        const QString suggestion = generator->passwordSuggestion()->text();
        QVERIFY(!suggestion.isEmpty());
        generator->chooseSuggestion();
        QCOMPARE(sheet->changePasswordField()->text(), suggestion);
        QVERIFY(!generator->isWindowVisible());
    }

    // Backups.

    void backupsAreListedMadeRenamedAndDeleted() {
        QDir().mkpath(backupFolder());
        // Two of the four should be listed: the hidden file and the one without the .db ending
        // must be left out. The files are empty, so listing cannot depend on their content.
        for (const char* name : {"a.db", "B.db", ".hidden.db", "notes.txt"}) {
            QFile file(QDir(backupFolder()).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        f->document->showBackups();
        BackupSheetController* backups = f->document->backupSheetController();
        // Names in the order of the sheet's list. Whole lists are compared below, so the order is
        // checked too.
        const auto names = [backups] {
            QStringList list;
            for (OLBackupNode* node : backups->backups())
                list << node->name();
            return list;
        };
        QCOMPARE(names(), (QStringList{"B.db", "a.db"}));
        QVERIFY(!backups->buttonRevert()->isEnabled());
        QVERIFY(!backups->buttonDelete()->isEnabled());

        Error error;
        // The name is given without an ending, and the file must appear as copy.db.
        QVERIFY(backups->backupDatabaseWithName(QStringLiteral("copy"), &error));
        const QString copy = QDir(backupFolder()).filePath(QStringLiteral("copy.db"));
        {
            // A sealed copy of the same records under the same password.
            SealbaseManager probe(copy);
            QVERIFY(probe.openKeyloftDatabaseWithPassword(LoginFixture::Password));
            const QString countEntries = QStringLiteral("SELECT COUNT(*) FROM entries;");
            // The copy is opened as a database of its own, and the same count is taken in it and
            // in the live one.
            QCOMPARE(probe.scalar(countEntries), f->document->sealbaseManager()->scalar(countEntries));
            probe.reallyCloseDatabase();
        }
        // A name that is taken must be refused, not overwritten, and the list must still show a
        // single copy.db.
        QVERIFY(!backups->backupDatabaseWithName(QStringLiteral("copy"), &error));
        QCOMPARE(error.localizedDescription(), QStringLiteral("Unable to create backup"));
        QCOMPARE(names(), (QStringList{"copy.db", "B.db", "a.db"}));

        // Renaming stays inside the backup folder.
        OLBackupNode* node = backups->backups().first();
        // Two of the names lead out of the folder, two start with a dot, one lacks the .db ending
        // and one belongs to another backup. After each refusal both the node's name and the file
        // must be unchanged.
        for (const QString& refused :
             {QStringLiteral("../escaped.db"), QStringLiteral("sub/x.db"), QStringLiteral(".hidden2.db"),
              QStringLiteral("plain.txt"), QStringLiteral("..db"), QStringLiteral("a.db")}) {
            QVERIFY2(!node->setName(refused), qPrintable(refused));
            QCOMPARE(node->name(), QStringLiteral("copy.db"));
            QVERIFY(QFile::exists(copy));
        }
        // The backup folder lies directly in the fixture's directory, so this is where
        // "../escaped.db" would have ended up.
        QVERIFY(!QFile::exists(f->dir.filePath(QStringLiteral("escaped.db"))));
        QVERIFY(node->setName(QStringLiteral("renamed.db")));
        QVERIFY(!QFile::exists(copy));
        QVERIFY(QFile::exists(QDir(backupFolder()).filePath(QStringLiteral("renamed.db"))));

        backups->scanBackupsDirectory();
        QCOMPARE(names(), (QStringList{"renamed.db", "B.db", "a.db"}));
        // One selected backup can be reverted to or deleted. Two can be deleted, but reverting
        // needs a single source, so that button goes off again.
        selectRows(backups, {0});
        QVERIFY(backups->buttonRevert()->isEnabled());
        QVERIFY(backups->buttonDelete()->isEnabled());
        selectRows(backups, {1, 2});
        QVERIFY(!backups->buttonRevert()->isEnabled());
        QVERIFY(backups->buttonDelete()->isEnabled());
        // The answer is the index of the button to press. It has to be queued before
        // deleteSelected() asks its question.
        f->alerts.addAnswer(0); // Delete
        backups->deleteSelected();
        // Rows 1 and 2 were B.db and a.db, so renamed.db is the one that remains. The files are
        // checked as well, since the list alone would not prove the deletion.
        QTRY_COMPARE(names(), QStringList{"renamed.db"});
        QVERIFY(!QFile::exists(QDir(backupFolder()).filePath(QStringLiteral("a.db"))));
        QVERIFY(!QFile::exists(QDir(backupFolder()).filePath(QStringLiteral("B.db"))));
    }

    void anotherBackupFolderIsScannedWhileTheSheetIsUp() {
        f->document->showBackups();
        BackupSheetController* backups = f->document->backupSheetController();
        // This test does not create the backup folder, so the application has to make it before
        // the copy can be written.
        QVERIFY(backups->backupDatabaseWithName(QStringLiteral("old place")));
        const QString other = f->dir.filePath(QStringLiteral("Elsewhere"));
        QVERIFY(QDir().mkpath(other));
        // Opening for writing is enough to create an empty file, and the temporary QFile closes it
        // at once.
        QFile(QDir(other).filePath(QStringLiteral("there.db"))).open(QIODevice::WriteOnly);
        // Changing the preference is the sole trigger: the sheet must rescan by itself, without
        // scanBackupsDirectory() being called here.
        UserDefaults::standard().setString(OLBackupPathPreferenceKey, other);
        // The size is tested before first(), because the list may be empty or still show the old
        // folder while this is polled.
        QTRY_COMPARE(backups->backups().size() == 1 ? backups->backups().first()->name() : QString(),
                     QStringLiteral("there.db"));
        QCOMPARE(backups->tableView()->count(), 1);
    }

    void revertRestoresTheBackupAndLocks() {
        f->document->showBackups();
        BackupSheetController* backups = f->document->backupSheetController();
        // Made under the old password. The rekey that follows gives the live database another one,
        // so the password later tells which of the two files is in place.
        QVERIFY(backups->backupDatabaseWithName(QStringLiteral("Keyloft before")));
        // The current database moves on: another password.
        QVERIFY(manager()->rekeyDatabaseWithPassword(NewPassword));
        selectRows(backups, {0});
        QSignalSpy finished(backups, &BackupSheetController::revertFinished);
        f->alerts.addAnswer(0); // Revert
        backups->revertToSelected();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), true);
        // The fixture's application records its calls, which shows that the revert asked for the
        // lock. The sheet must be down and the database closed by then as well.
        QVERIFY(f->app.calls.contains(QStringLiteral("lockApplication")));
        QVERIFY(!backups->isSheetVisible());
        QVERIFY(!manager()->isOpen());
        // The replaced database was backed up first; the restored one has its own password.
        QCOMPARE(QDir(backupFolder()).entryList({QStringLiteral("*.db")}, QDir::Files).size(), 2);
        // The backup was made before the rekey, so the old password works again and the new one
        // does not.
        QVERIFY(f->opensWith(LoginFixture::Password));
        QVERIFY(!f->opensWith(NewPassword));
    }

    void cancelledRevertChangesNothing() {
        f->document->showBackups();
        BackupSheetController* backups = f->document->backupSheetController();
        QVERIFY(backups->backupDatabaseWithName(QStringLiteral("one")));
        selectRows(backups, {0});
        f->alerts.addAnswer(1); // Cancel
        backups->revertToSelected();
        // There is no signal to wait for when nothing should happen, so the event loop gets a
        // short time in which a mistaken revert could show.
        QTest::qWait(50);
        // Still one file: the cancelled revert must not even have made the backup that a real one
        // makes first.
        QCOMPARE(QDir(backupFolder()).entryList(QDir::Files).size(), 1);
        QVERIFY(manager()->isOpen());
        QVERIFY(!f->app.calls.contains(QStringLiteral("lockApplication")));
    }

    // Compaction.

    void reductionText_data() {
        QTest::addColumn<qint64>("before");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<QString>("text");
        // With a size of 0 before, the percentage would mean dividing by zero, so the text must
        // say 0.00. The next row shows that this holds even when the size afterwards is not 0.
        QTest::newRow("no bytes at all") << qint64(0) << qint64(0) << "0.00";
        QTest::newRow("no bytes before") << qint64(0) << qint64(4096) << "0.00";
        QTest::newRow("nothing freed") << qint64(8192) << qint64(8192) << "0.00";
        // (8192 - 4096) / 8192 is 50 per cent. In the next row (3 - 2) / 3 is 33.33, cut to two
        // decimals.
        QTest::newRow("half") << qint64(8192) << qint64(4096) << "50.00";
        QTest::newRow("a third") << qint64(3) << qint64(2) << "33.33";
    }
    void reductionText() {
        QFETCH(qint64, before);
        QFETCH(qint64, after);
        QFETCH(QString, text);
        // In the expected text arg() replaces %1, and the second percent sign stays because no
        // digit follows it.
        QCOMPARE(OLCompactDatabaseWindowController::reductionText(before, after),
                 QStringLiteral("Database size has been reduced by %1%.").arg(text));
    }

    void compactionReportsTheOutcome_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("moreInfoStart");
        QTest::newRow("open database") << true << "Compact completed"
                                       << "Database size has been reduced by ";
        QTest::newRow("closed database") << false << "An error occurred"
                                         << "Details: ";
    }
    void compactionReportsTheOutcome() {
        QFETCH(bool, open);
        QFETCH(QString, info);
        QFETCH(QString, moreInfoStart);
        // Deleting the attachments gives the compaction something to free. It has to happen before
        // the database is closed for the second row.
        QVERIFY(manager()->execute(QStringLiteral("DELETE FROM attachments;")));
        if (!open)
            manager()->closeDatabase();
        const qint64 before = manager()->databaseSize();
        f->document->compactDatabase();
        OLCompactDatabaseWindowController* compact = f->document->compactDatabaseWindowController();
        // The OK button is hidden while the work runs, so its appearance marks the end, whether
        // the compaction succeeded or failed.
        QTRY_VERIFY(compact->okButton()->isVisibleTo(compact->window()));
        QCOMPARE(compact->infoTextField()->text(), info);
        QVERIFY2(compact->moreInfoTextField()->text().startsWith(moreInfoStart),
                 qPrintable(compact->moreInfoTextField()->text()));
        // A closed database cannot be compacted, so size and index are checked for the open one.
        // The statements are the integrity-check command of SQLite's FTS5: with rank 1 it also
        // compares the index with the table it covers, and it fails if they disagree.
        if (open) {
            QVERIFY(manager()->databaseSize() < before);
            // The search index still matches the rows.
            for (const QString& index : {QStringLiteral("entries_search"), QStringLiteral("fields_search")})
                QVERIFY(manager()->execute(
                    QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1);").arg(index)));
        }
        // Dismissing must put the sheet back into its starting state, or the next compaction would
        // open with the old result and a visible OK button.
        compact->ok();
        QVERIFY(!compact->isSheetVisible());
        QCOMPARE(compact->infoTextField()->text(), QStringLiteral("Compact in progress"));
        QVERIFY(!compact->okButton()->isVisibleTo(compact->window()));
    }

    // The integrity check.

    void integrityCheck_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("issue");
        QTest::addColumn<bool>("logButton");
        QTest::newRow("sound database") << ""
                                        << "Integrity Check is complete."
                                        << "No problems were identified." << false;
        // The database is readable but its records do not fit together. The log button stays
        // hidden for this kind of finding and shows for the damaged page.
        QTest::newRow("field of no entry") << "orphan"
                                           << "The following issues were identified:"
                                           << "1 fields belong to no entry." << false;
        QTest::newRow("damaged page") << "page"
                                      << "The following issues were identified:"
                                      << "The database file could not be read" << true;
    }
    void integrityCheck() {
        QFETCH(QString, damage);
        QFETCH(QString, status);
        QFETCH(QString, issue);
        QFETCH(bool, logButton);
        if (damage == QLatin1String("orphan")) {
            // Plain SQL is used to insert a field whose entry_id matches no entry, which gives the
            // count of 1 in the expected text.
            QVERIFY(manager()->execute(
                QStringLiteral("INSERT INTO fields (id, entry_id, value) VALUES ('f', 'gone', '');")));
        } else if (damage == QLatin1String("page")) {
            // The file is altered while the database is closed, so that the damaged page is read
            // from disk after reopening. Opening must still succeed, since finding the damage is
            // the task of the check.
            manager()->closeDatabase();
            MaintenanceFixture::damageLastPage(f->databasePath());
            QVERIFY(manager()->openDatabaseWithCachedPassword());
        }
        f->document->integrityCheck();
        // The checker is tested for null first, then the loop waits until it has stopped, because
        // the texts below are final only then.
        QTRY_VERIFY(f->document->integrityChecker() && !f->document->integrityChecker()->isRunning());
        OLIntegrityCheckWindow* sheet = f->document->integrityCheckWindow();
        QVERIFY(sheet->isSheetVisible());
        QCOMPARE(sheet->statusLabel()->text(), status);
        // A contained text is enough here, as the list may hold further lines. On failure the
        // whole text is printed.
        QVERIFY2(sheet->issuesTextView()->toPlainText().contains(issue),
                 qPrintable(sheet->issuesTextView()->toPlainText()));
        QCOMPARE(sheet->integrityCheckViewLogButton()->isVisibleTo(sheet->window()), logButton);
        QVERIFY(sheet->dismissButton()->isEnabled());
        sheet->dismissButton()->click();
        QVERIFY(!sheet->isSheetVisible());
    }

    // Database information.

    void informationShowsTheFigures() {
        f->document->getInfo();
        GetInfoWindowController* info = f->document->getInfoWindowController();
        QTRY_VERIFY(info->isSheetVisible());
        // A fixed number, so this line has to change together with the schema version of the
        // sample database.
        QCOMPARE(info->schemaVersion()->text(), QStringLiteral("31"));
        // Entry and category counts are compared with fresh queries on the same database, so the
        // sample data may grow without breaking the test.
        QCOMPARE(info->entriesCount()->text(),
                 manager()->scalar(QStringLiteral("SELECT COUNT(*) FROM entries;")).toString());
        QCOMPARE(info->categoriesCount()->text(),
                 manager()->scalar(QStringLiteral("SELECT COUNT(*) FROM categories;")).toString());
        QVERIFY(info->sealbaseVersion()->text().contains(QStringLiteral("OpenSSL")));
        QVERIFY(!info->databaseSize()->text().isEmpty());
        info->dismiss();
        QVERIFY(!info->isSheetVisible());
    }

    // Once the sheet is off the screen, however it went, a save no longer makes it end the
    // session and reopen the database to count again.
    void informationStopsObservingWhenItGoes_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Done") << "done";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("taken off by the lock") << "hide";
    }
    // Runs the three ways in which the sheet can go. The last one hides the window directly, past
    // the button and the key, so the end of observing cannot depend on either.
    void informationStopsObservingWhenItGoes() {
        QFETCH(QString, how);
        f->document->getInfo();
        GetInfoWindowController* info = f->document->getInfoWindowController();
        QTRY_VERIFY(info->isSheetVisible());
        // Checked first, because the later check would mean nothing if the sheet had never
        // observed.
        QVERIFY(info->isObserving());
        if (how == QLatin1String("done"))
            info->window()->findChild<QPushButton*>()->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(info->window(), Qt::Key_Escape);
        else
            info->window()->hide();
        QVERIFY(!info->isSheetVisible());
        QVERIFY(!info->isObserving());
        // A marker that a new count would overwrite. The notification is the one that an observing
        // sheet would react to.
        info->entriesCount()->setText(QStringLiteral("stale"));
        NotificationCenter::defaultCenter().post(DataModelModifiedNotificationName);
        // Here the wait is meant to run out: the test passes when the marker is still there after
        // a second.
        QVERIFY(!QTest::qWaitFor([&] { return info->entriesCount()->text() != QLatin1String("stale"); }, 1000));
    }
};

KEYLOFT_TEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
