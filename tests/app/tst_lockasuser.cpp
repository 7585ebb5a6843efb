// Locking as a new user meets it, on a real X server: the menu command and auto-lock at the
// shortest interval, with screenshots of each step in the build folder's artifacts/.
#include "app/AppDelegate.h"
#include "support/Screenshot.h"
#include "mainwindow/EditWindowController.h"
#include "LockingFixture.h"
#include "app/OLApplication.h"
#include "app/OLAutolockConfiguration.h"
#include "document/OLDocument.h"
#include "document/OLDocumentController.h"

#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
// Locks one running application in three ways, by a click in the menu bar, by Ctrl+Shift+L and by
// idling, and checks the same end state after each with expectUnlockScreen(). Every test slot
// begins with unlock() and so relies on the locked state left by initTestCase or by the slot
// before it. The delegate, the document and the temporary database are shared throughout.
const QString Password = QStringLiteral("first day password");
} // namespace

class TestLockAsUser : public QObject {
    Q_OBJECT
public:
    // Empty before initTestCase sets it and again after cleanupTestCase; calling an empty
    // std::function throws, so a caller has to test it first.
    std::function<void()> activity; // the application's idle clock, once the delegate exists

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppDelegate> m_app;
    LockingServices* m_services = nullptr;
    OLDocument* m_doc = nullptr;

    QMainWindow* mainWindow() const { return m_doc->editWindowController()->mainWindow(); }

    void shoot(const QString& name) {
        QVERIFY(TestSupport::saveScreenshot(mainWindow(), QStringLiteral("%1.png").arg(name)));
    }

    // The unlock screen's work: the database opens and the unlocked side starts.
    void unlock() {
        SealbaseManager* shared = SealbaseManager::sharedManager();
        QVERIFY(shared->openKeyloftDatabaseWithPassword(Password));
        m_app->applicationDidUnlock();
        QVERIFY(!m_app->isLocked());
        QVERIFY(m_app->menuAction("toggleApplicationLock:")->isEnabled());
    }

    void expectUnlockScreen() {
        // The lock finishes asynchronously, so this waits up to five seconds for both the locked
        // flag and the closed database before it looks at the screen.
        QVERIFY(
            QTest::qWaitFor([&] { return m_app->isLocked() && !SealbaseManager::sharedManager()->isOpen(); }, 5000));
        EditWindowController* controller = m_doc->editWindowController();
        QCOMPARE(controller->currentScreen(), EditWindowController::Screen::Unlock);
        QVERIFY(controller->unlockView()->isVisible());
        QVERIFY(mainWindow()->isVisible());
        QVERIFY(SealbaseManager::sharedManager()->cachedPassword().isEmpty());
        QVERIFY(!m_app->menuAction("toggleApplicationLock:")->isEnabled());
    }

private slots:
    void initTestCase() {
        // Stops at once on another Qt platform plugin, such as offscreen, since the slots depend
        // on real window exposure and activation.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(!makeTestDatabase(m_dir, Password).isEmpty());
        auto services = std::make_unique<LockingServices>();
        m_services = services.get();
        m_app = std::make_unique<AppDelegate>(std::move(services));
        activity = [this] { m_app->userIsStillActive(); };
        m_doc = showDocument(*m_app, *m_services, m_dir.path());
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow()));
        shoot("01-start-unlock-screen");
    }

    void cleanupTestCase() {
        // Cleared before the delegate goes, because the lambda dereferences m_app.
        activity = nullptr;
        m_app.reset();
    }

    void lockFromTheMenu() {
        unlock();
        shoot("02-unlocked-menu");
        QMenuBar* bar = mainWindow()->menuBar();
        QAction* appMenu = bar->actions().first();
        // Real clicks at the items' positions, rather than trigger(), so the test also covers the
        // menu opening and the command being reachable in it.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(appMenu).center());
        QMenu* menu = appMenu->menu();
        // The menu has to be on screen before its item can be photographed and clicked.
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QAction* lock = m_app->menuAction("toggleApplicationLock:");
        QCOMPARE(lock->text(), QStringLiteral("Lock Keyloft"));
        QVERIFY(lock->isEnabled());
        TestSupport::saveScreenshot(menu, QStringLiteral("03-application-menu.png"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(lock).center());
        expectUnlockScreen();
        shoot("04-locked-from-menu");
    }

    void lockWithTheShortcut() {
        unlock();
        mainWindow()->activateWindow();
        // Qt matches a window's shortcut only while that window is active, so the key press must
        // wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()));
        QTest::keyClick(mainWindow(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        expectUnlockScreen();
        shoot("05-locked-from-shortcut");
    }

    void autolockAtTheShortestInterval() {
        unlock();
        idlePastShortestInterval(*m_app, *m_services, mainWindow());
        // A failed QVERIFY in a helper returns from that helper only; without this check the slot
        // would go on to wait for a lock.
        if (QTest::currentTestFailed())
            return;
        expectUnlockScreen();
        shoot("06-auto-locked");
    }
};

int main(int argc, char** argv) {
    return execWithIdleClock<TestLockAsUser>(argc, argv);
}

#include "tst_lockasuser.moc"
