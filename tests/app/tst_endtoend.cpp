// A new user's whole first session on the real windows under an X server, started the way the
// application starts: set-up, the sample data in the lists, locks from the menu, the toolbar and
// the idle clock, each followed by an unlock. Screenshots of each step go to artifacts/.
#include "support/NoBiometry.h"
#include "support/Screenshot.h"
#include "app/AppDelegate.h"
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DataModel.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "sync/account/KFAccountTabViewController.h"
#include "sync/account/KFWelcomeViewController.h"
#include "LockingFixture.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "platform/corekeyloft/MVSession.h"
#include "mainwindow/MainWindowToolbar.h"
#include "app/OLApplication.h"
#include "app/OLAutolockConfiguration.h"
#include "document/OLDocument.h"
#include "editor/OLEntryViewController.h"
#include "document/OLLoginViewController.h"
#include "document/OLPasswordResetController.h"
#include "document/OLSetupViewController.h"
#include "controls/OLTableView.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
const QString MasterPassword = QStringLiteral("Plum-Harbour-Seventeen");
const QString LockItem = QStringLiteral("OLToolbarLockItemIdentifier");

void clickRow(OLTableView* view, int row) {
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QVERIFY(cell.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

QVariant touchedAt(const QString& key) {
    return SealbaseManager::sharedManager()->scalar(
        QStringLiteral("SELECT touched_at FROM entry_touches WHERE entry_id = ?;"), {key});
}
} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
public:
    std::function<void()> activity; // the application's idle clock, once the delegate exists

private:
    std::unique_ptr<AppDelegate> m_app;
    LockingServices* m_services = nullptr;
    QString m_entryKey; // the entry the user picked

    EditWindowController* controller() const { return m_app->editWindowController(); }
    EditWindowContent* content() const { return controller()->content(); }
    QMainWindow* window() const { return controller()->mainWindow(); }
    QAction* toolbarLock() const { return controller()->toolbar()->actionForIdentifier(LockItem); }

    void shoot(const QString& name) {
        QVERIFY(TestSupport::saveScreenshot(window(), QStringLiteral("endtoend-%1.png").arg(name)));
    }

    void expectUnlockScreen() {
        QVERIFY(
            QTest::qWaitFor([&] { return m_app->isLocked() && !SealbaseManager::sharedManager()->isOpen(); }, 10000));
        QCOMPARE(controller()->currentScreen(), EditWindowController::Screen::Unlock);
        QVERIFY(controller()->unlockView()->isVisible());
        QVERIFY(SealbaseManager::sharedManager()->cachedPassword().isEmpty());
        // Nothing of the data is left behind the unlock screen: not one record object.
        QTRY_COMPARE(DataModel::liveCount(), 0);
        QVERIFY(content()->categories().isEmpty());
        QVERIFY(content()->entries().isEmpty());
        QVERIFY(!content()->selectedEntry());
        QVERIFY(content()->searchField()->text().isEmpty());
        QVERIFY(!content()->searchField()->isEnabled());
        QVERIFY(m_app->document()->categories().isEmpty());
        QVERIFY(!toolbarLock()->isEnabled());
        QVERIFY(!m_app->menuAction(QStringLiteral("toggleApplicationLock:"))->isEnabled());
        QTRY_VERIFY(m_app->document()->loginViewController()->activeMasterPasswordField()->hasFocus());
    }

    // Types the password on the unlock screen; the lists come back with the last entry selected.
    void unlockAsUser() {
        OLLoginViewController* login = m_app->document()->loginViewController();
        QSignalSpy finished(login, &OLLoginViewController::loginFinished);
        QTest::keyClicks(login->activeMasterPasswordField(), MasterPassword);
        QTest::keyClick(login->activeMasterPasswordField(), Qt::Key_Return);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(controller()->currentScreen(), EditWindowController::Screen::Content);
        QTRY_VERIFY(!m_app->isLocked());
        QVERIFY(!content()->categories().isEmpty());
        QTRY_VERIFY(content()->selectedEntry() && content()->selectedEntry()->key() == m_entryKey);
        QVERIFY(toolbarLock()->isEnabled());
        QVERIFY(content()->searchField()->isEnabled());
        QVERIFY(controller()
                    ->toolbar()
                    ->actionForIdentifier(QStringLiteral("OLToolbarAddCategoryItemIdentifier"))
                    ->isEnabled());
    }

    void pressQuit() {
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window(), Qt::Key_Q,
                        Qt::ControlModifier);
    }

    // Starts editing the selected entry and types a new name, as the user does.
    void startEditingName(const QString& name) {
        auto* editor = qobject_cast<OLEntryViewController*>(content()->detailPane()->entryEditor());
        QVERIFY(editor);
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        content()->editEntry();
        QVERIFY(controller()->isEditing());
        QTest::mouseDClick(editor->nameField(), Qt::LeftButton);
        QTRY_VERIFY(editor->nameField()->hasFocus());
        editor->nameField()->selectAll();
        QTest::keyClicks(editor->nameField(), name);
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        useNoBiometry();
        AppDelegate::setupDefaults();
        auto services = std::make_unique<LockingServices>();
        m_services = services.get();
        m_app = std::make_unique<AppDelegate>(std::move(services));
        activity = [this] { m_app->userIsStillActive(); };
    }

    void cleanupTestCase() {
        activity = nullptr;
        m_app.reset();
    }

    void setupShowsTheSampleData() {
        m_app->applicationWillFinishLaunching();
        m_app->applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QCOMPARE(controller()->currentScreen(), EditWindowController::Screen::Setup);
        QVERIFY(!toolbarLock()->isEnabled());

        OLSetupViewController* setup = m_app->document()->setupViewController();
        QTest::mouseClick(setup->accountTabViewController()->welcomeViewController()->skipButton(), Qt::LeftButton);
        QTest::keyClicks(setup->passwordField(), MasterPassword);
        QTest::keyClicks(setup->confirmationField(), MasterPassword);
        QTest::mouseClick(setup->passwordButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(setup->currentStep() == OLSetupViewController::Statistics, 20000);
        setup->enableStatistics();
        setup->disablePasswordReview();
        QCOMPARE(controller()->currentScreen(), EditWindowController::Screen::Content);
        QVERIFY(!m_app->isLocked());

        // The sample categories are listed, in the document's own objects.
        QCOMPARE(content()->categories().size(), 2);
        QCOMPARE(content()->categories(), m_app->document()->categories());
        QCOMPARE(content()->categoryModel()->rowCount(), CategoryListRows::FirstCategory + 2);
        QVERIFY(toolbarLock()->isEnabled());

        // The user picks the first category that has entries, then its first entry.
        int row = CategoryListRows::FirstCategory;
        for (; row < content()->categoryModel()->rowCount(); ++row) {
            clickRow(content()->categoriesView(), row);
            if (!content()->shownEntries().isEmpty())
                break;
        }
        QVERIFY(!content()->shownEntries().isEmpty());
        clickRow(content()->entriesView(), 0);
        QVERIFY(content()->selectedEntry());
        QVERIFY(controller()
                    ->toolbar()
                    ->actionForIdentifier(QStringLiteral("OLToolbarRemoveDocumentItemIdentifier"))
                    ->isEnabled());
        m_entryKey = content()->selectedEntry()->key();
        // The first looks after an unlock are not counted; the lock counts this one.
        QVERIFY(touchedAt(m_entryKey).isNull());
        shoot("01-after-setup");
    }

    void lockFromTheMenu() {
        // A search for the shown entry, which the lock then ends: the entry stays chosen
        // among the results, so the lock still records the look at it.
        {
            const DMEntryPtr shown = content()->selectedEntry();
            QTest::keyClicks(content()->searchField(), shown->name());
            QVERIFY(content()->isSearching());
            content()->selectEntry(shown);
        }
        controller()->toggleAllMaskedFields(); // the passwords on show
        QCOMPARE(content()->selectedEntry()->key(), m_entryKey);
        QMenuBar* bar = window()->menuBar();
        QAction* appMenu = bar->actions().first();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(appMenu).center());
        QMenu* menu = appMenu->menu();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QAction* lock = m_app->menuAction(QStringLiteral("toggleApplicationLock:"));
        QVERIFY(lock->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(lock).center());
        expectUnlockScreen();
        shoot("02-locked-from-menu");

        unlockAsUser();
        QVERIFY(!touchedAt(m_entryKey).isNull());
        shoot("03-unlocked");
    }

    void lockFromTheToolbarWhileEditing() {
        startEditingName(QStringLiteral("Renamed while locking"));
        QWidget* item = controller()->toolbar()->toolBar()->widgetForAction(toolbarLock());
        QVERIFY(item && item->isEnabled());
        QTest::mouseClick(item, Qt::LeftButton);
        expectUnlockScreen();
        QVERIFY(!controller()->isEditing());
        shoot("04-locked-from-toolbar");

        unlockAsUser();
        QCOMPARE(content()->selectedEntry()->name(), QStringLiteral("Renamed while locking"));
    }

    void closingTheWindowLocksAndReopenShowsTheUnlockScreen() {
        QPointer<OLDocument> closed = m_app->document();
        QVERIFY(window()->close());
        QTRY_VERIFY_WITH_TIMEOUT(!closed, 10000);
        QVERIFY(m_app->isLocked());
        QVERIFY(!SealbaseManager::sharedManager()->isOpen());
        QVERIFY(SealbaseManager::sharedManager()->cachedPassword().isEmpty());
        QCOMPARE(m_services->record.terminations.load(), 0);

        // Launched again: the document opens anew on its unlock screen, with its menus.
        m_app->applicationShouldHandleReopen(false);
        QVERIFY(m_app->document());
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QCOMPARE(controller()->currentScreen(), EditWindowController::Screen::Unlock);
        QVERIFY(window()->menuBar()->actions().size() > 1);
        QVERIFY(!toolbarLock()->isEnabled());
        shoot("05-reopened");
        unlockAsUser();
        QVERIFY(m_app->menuAction(QStringLiteral("toggleApplicationLock:"))->isEnabled());
    }

    void autolockAtTheShortestInterval() {
        idlePastShortestInterval(*m_app, *m_services, window());
        if (QTest::currentTestFailed())
            return;
        expectUnlockScreen();
        shoot("06-auto-locked");
    }

    // Ctrl+Q on the unlock screen ends the application at once.
    void quitFromTheUnlockScreen() {
        QVERIFY(m_app->isLocked());
        const int before = m_services->record.terminations;
        pressQuit();
        QTRY_COMPARE(m_services->record.terminations.load(), before + 1);
    }

    // Ctrl+Q while an entry is edited: the edit is saved as Done saves it, the look at the
    // entry is recorded, a copied password leaves the clipboard, the database closes, and only
    // then does the application end.
    void quitWhileEditingKeepsTheEdit() {
        unlockAsUser();
        SealbaseManager::sharedManager()->execute(QStringLiteral("DELETE FROM entry_touches;"));
        MVEraseboard::sharedEraseboard().setString(QStringLiteral("copied before quitting"));
        startEditingName(QStringLiteral("Renamed while quitting"));
        const int before = m_services->record.terminations;
        pressQuit();
        QTRY_COMPARE_WITH_TIMEOUT(m_services->record.terminations.load(), before + 1, 10000);
        QVERIFY(!m_services->openAtTermination);
        QVERIFY(m_app->isLocked());
        QVERIFY(!controller()->isEditing());
        QVERIFY(!SealbaseManager::sharedManager()->isOpen());
        QTRY_COMPARE(DataModel::liveCount(), 0);
        QVERIFY(QGuiApplication::clipboard()->text() != QStringLiteral("copied before quitting"));
        if (QGuiApplication::clipboard()->supportsSelection())
            QVERIFY(QGuiApplication::clipboard()->text(QClipboard::Selection) !=
                    QStringLiteral("copied before quitting"));

        SealbaseManager stored(SealbaseManager::sharedManager()->databasePath());
        QVERIFY(stored.openKeyloftDatabaseWithPassword(MasterPassword));
        QCOMPARE(stored.scalar(QStringLiteral("SELECT name FROM entries WHERE id = ?;"), {m_entryKey}).toString(),
                 QStringLiteral("Renamed while quitting"));
        QVERIFY(!stored.scalar(QStringLiteral("SELECT touched_at FROM entry_touches WHERE entry_id = ?;"), {m_entryKey})
                     .isNull());
        stored.closeDatabase();
    }

    // A quit while a lock is under way waits for the lock to save the edit and close.
    void quitDuringALockWaitsForIt() {
        unlockAsUser();
        startEditingName(QStringLiteral("Renamed while locking and quitting"));
        const int before = m_services->record.terminations;
        // A sync that is ending holds the lock's close of the database for a moment.
        SessionSemaphore& syncEnding = MVSession::sharedSession().endSessionSemaphore();
        QVERIFY(syncEnding.tryAcquire(0));
        m_app->lockApplication();
        QTRY_VERIFY(m_app->isLocked()); // the lock has begun
        QVERIFY(SealbaseManager::sharedManager()->isOpen());
        m_app->dismissLoginSheetAndQuit();
        QTest::qWait(100);
        QCOMPARE(m_services->record.terminations.load(), before);
        syncEnding.release();
        QTRY_COMPARE_WITH_TIMEOUT(m_services->record.terminations.load(), before + 1, 10000);
        QVERIFY(!m_services->openAtTermination);
        unlockAsUser();
        QCOMPARE(content()->selectedEntry()->name(), QStringLiteral("Renamed while locking and quitting"));
    }

    // A quit with a sheet open does not wait on the sheet.
    void quitWithASheetOpen() {
        unlockAsUser();
        m_app->menuAction(QStringLiteral("changePassword:"))->trigger();
        QTRY_VERIFY(m_app->document()->passwordResetController()->isSheetVisible());
        const int before = m_services->record.terminations;
        m_app->menuAction(QStringLiteral("dismissLoginSheetAndQuit:"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(m_services->record.terminations.load(), before + 1, 10000);
        QVERIFY(!SealbaseManager::sharedManager()->isOpen());
        QVERIFY(!m_app->document()->passwordResetController()->isSheetVisible());
    }

    // Closing the last window while editing keeps the edit as well.
    void closingTheWindowWhileEditingKeepsTheEdit() {
        unlockAsUser();
        startEditingName(QStringLiteral("Renamed while closing"));
        QPointer<OLDocument> closed = m_app->document();
        QVERIFY(window()->close());
        QTRY_VERIFY_WITH_TIMEOUT(!closed, 10000);
        m_app->applicationShouldHandleReopen(false);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        unlockAsUser();
        QCOMPARE(content()->selectedEntry()->name(), QStringLiteral("Renamed while closing"));
    }
};

int main(int argc, char** argv) {
    return execWithIdleClock<TestEndToEnd>(argc, argv);
}

#include "tst_endtoend.moc"
