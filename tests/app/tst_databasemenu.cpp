// The Database menu: its commands follow the lock state and reach the document's sheets; a
// revert to a backup runs the application's whole lock sequence.
#include "support/ScriptedPrompts.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"
#include "app/AppDelegate.h"
#include "document/BackupSheetController.h"
#include "mainwindow/BlockingOperation.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "LockingFixture.h"
#include "document/OLBackupFolder.h"
#include "document/OLDocument.h"
#include "document/OLDocumentController.h"
#include "document/OLPasswordResetController.h"
#include "platform/foundation/UserDefaults.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QtTest>

namespace {
// Runs one application and one document through three test slots that share a temporary database,
// a window and the lock state. Qt Test calls the slots in declaration order: the first expects the
// locked state that initTestCase leaves, and the later two unlock only if the application is
// locked. Commands are looked up by their string, and their enabled state is read after
// validateMenuItems(). The last slot goes furthest, through a backup, a password change and a
// revert, and proves the result by unlocking once more.
const QString Password = QStringLiteral("database menu password");
const QStringList DatabaseCommands{
    "changePassword:", "showBackups:", "compactDatabase:", "integrityCheck:", "getInfo:"};
} // namespace

class TestDatabaseMenu : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppDelegate> m_app;
    // Points into the object that m_app owns, so it dangles once m_app is reset.
    LockingServices* m_services = nullptr;
    OLDocument* m_doc = nullptr;
    ScriptedPrompts m_alerts;

    // Bypasses the unlock screen: the shared manager must have the database open before
    // applicationDidUnlock() starts the unlocked side.
    void unlock(const QString& password = Password) {
        QVERIFY(SealbaseManager::sharedManager()->openKeyloftDatabaseWithPassword(password));
        m_app->applicationDidUnlock();
        QVERIFY(!m_app->isLocked());
    }

private slots:
    void initTestCase() {
        Prompts::install(&m_alerts);
        QVERIFY(!makeTestDatabase(m_dir, Password).isEmpty());
        // Set before the delegate exists, so that the backup made by the revert test lands in the
        // temporary directory.
        UserDefaults::standard().setString(OLBackupPathPreferenceKey, m_dir.filePath(QStringLiteral("Backups")));
        auto services = std::make_unique<LockingServices>();
        // The raw pointer has to be taken before the move, which leaves the local unique_ptr
        // empty.
        m_services = services.get();
        m_app = std::make_unique<AppDelegate>(std::move(services));
        m_doc = showDocument(*m_app, *m_services, m_dir.path());
    }

    void cleanupTestCase() {
        // The application goes first, while the scripted prompts are still installed. Left to
        // member destruction, m_alerts would die before m_app because it is declared later.
        m_app.reset();
        Prompts::install(nullptr);
    }

    void commandsNeedAnUnlockedDatabase() {
        for (const QString& command : DatabaseCommands) {
            QVERIFY2(m_app->menuAction(command), qPrintable(command));
            QVERIFY2(!m_app->menuAction(command)->isEnabled(), qPrintable(command));
        }
        unlock();
        m_app->validateMenuItems();
        for (const QString& command : DatabaseCommands)
            QVERIFY2(m_app->menuAction(command)->isEnabled(), qPrintable(command));
        // An unlocked database is not enough: a running sync disables the same five commands. The
        // flag is cleared again below because the later slots share these services.
        m_services->syncRunning = true;
        m_app->validateMenuItems();
        for (const QString& command : DatabaseCommands)
            QVERIFY2(!m_app->menuAction(command)->isEnabled(), qPrintable(command));
        m_services->syncRunning = false;
        m_app->validateMenuItems();

        m_app->menuAction(QStringLiteral("changePassword:"))->trigger();
        OLPasswordResetController* change = m_doc->passwordResetController();
        QVERIFY(change->isSheetVisible());
        // The sheet must be closed here, as the next slot checks that no password sheet is
        // visible.
        change->cancel();
        QVERIFY(!change->isSheetVisible());
    }

    // A bulk paste or delete runs: none of the database's commands, nor the lock, may start.
    void aBlockingOperationHoldsTheCommandsOff() {
        // Already unlocked after the first slot, but still locked when this slot is run by itself.
        if (m_app->isLocked())
            unlock();
        m_app->validateMenuItems();
        QVERIFY(m_app->menuAction(QStringLiteral("toggleApplicationLock:"))->isEnabled());
        BlockingOperation* blocking = m_doc->editWindowController()->content()->blockingOperation();
        blocking->start();
        m_app->validateMenuItems(); // as the menu's opening does
        // Seven commands in all: the five of the database, the lock and the preferences.
        const QStringList held = DatabaseCommands + QStringList{"toggleApplicationLock:", "showPreferencePanel:"};
        for (const QString& command : held) {
            QVERIFY2(!m_app->menuAction(command)->isEnabled(), qPrintable(command));
            m_app->menuAction(command)->trigger(); // a shortcut reaches a disabled item too
        }
        // Lets anything the triggers queued run first, so the checks below would also catch a
        // sheet or a lock that starts late.
        QCoreApplication::processEvents();
        // How the Database menu looks meanwhile.
        QAction* info = m_app->menuAction(QStringLiteral("getInfo:"));
        // value(0) gives null for an empty list, and the cast then skips the screenshot. popup()
        // returns at once, where exec() would block the test.
        if (auto* database = qobject_cast<QMenu*>(info->associatedObjects().value(0))) {
            database->popup(m_doc->editWindowController()->window()->geometry().center());
            TestSupport::saveScreenshot(database, QStringLiteral("databasemenu-during-bulk-delete.png"));
            database->hide();
        }
        QVERIFY(!m_doc->passwordResetController()->isSheetVisible());
        QVERIFY(!m_doc->backupSheetController()->isSheetVisible());
        QVERIFY(!m_app->isLocked());
        blocking->finish();
        m_app->validateMenuItems();
        for (const QString& command : held)
            QVERIFY2(m_app->menuAction(command)->isEnabled(), qPrintable(command));
    }

    void revertLocksTheApplication() {
        if (m_app->isLocked())
            unlock();
        m_app->menuAction(QStringLiteral("showBackups:"))->trigger();
        BackupSheetController* backups = m_doc->backupSheetController();
        QVERIFY(backups->isSheetVisible());
        QVERIFY(backups->backupDatabaseWithName(QStringLiteral("Keyloft first")));
        // Order matters: the backup above was made under the first password, and only then does
        // the live database get a new one. The revert must therefore bring the first password
        // back.
        QVERIFY(SealbaseManager::sharedManager()->rekeyDatabaseWithPassword(QStringLiteral("later password")));
        backups->tableView()->item(0)->setSelected(true);
        // Queued before the call, since the revert asks its question while it runs.
        m_alerts.addAnswer(0); // Revert
        backups->revertToSelected();
        // The lock's end: the cached password is wiped.
        QVERIFY(QTest::qWaitFor(
            [&] { return m_app->isLocked() && SealbaseManager::sharedManager()->cachedPassword().isEmpty(); }, 10000));
        QVERIFY(!SealbaseManager::sharedManager()->isOpen());
        QVERIFY(!backups->isSheetVisible());
        QCOMPARE(m_doc->editWindowController()->currentScreen(), EditWindowController::Screen::Unlock);
        // The next unlock takes the restored database's password.
        QVERIFY(!SealbaseManager::sharedManager()->checkPassword(QStringLiteral("later password")));
        unlock(Password);
    }
};

KEYLOFT_TEST_MAIN(TestDatabaseMenu)
#include "tst_databasemenu.moc"
