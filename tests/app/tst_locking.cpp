/*
 * Drives an application's lock from each trigger tested here (idle clock, screen lock, system
 * sleep, direct call) and checks what the lock closes, clears and reports. Cases that need the
 * application build a fresh AppDelegate around a LockingServices fixture, and those that watch the
 * database close first open it in the process-wide SealbaseManager through unlockWithDocument. The
 * test then triggers the lock and runs the event loop until the expected state appears, because
 * being locked, the database being closed and the clipboard being cleared can come at different
 * moments. One database file serves all cases, so a case that changes stored rows or shared
 * settings must put them back.
 */
#include "support/TestMain.h"
#include "app/AppDelegate.h"
#include "sync/account/KFAccountTabViewController.h"
#include "sync/account/KFAccountWindowController.h"
#include "sync/account/KFSignInViewController.h"
#include "platform/desktop/DBusScreenLockObserver.h"
#include "platform/desktop/DBusSleepObserver.h"
#include "platform/datamodel/DMPasteboard.h"
#include "mainwindow/EditWindowController.h"
#include "util/KeyloftPaths.h"
#include "LockingFixture.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "platform/corekeyloft/MVSessionEngine.h"
#include "platform/desktop/NamedPasteboard.h"
#include "platform/foundation/NotificationCenter.h"
#include "app/OLAutolockConfiguration.h"
#include "document/OLDocument.h"
#include "document/OLDocumentController.h"
#include "util/OLLockingNotifications.h"
#include "util/OLLockingWindowController.h"
#include "util/OLLockingWindowDelegate.h"
#include "platform/foundation/UserDefaults.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
const QString Password = QStringLiteral("correct horse battery");

// Keeps the controllers in the order they report closing, so a test can check both which windows
// closed and that none reported twice.
class RecordingLockingDelegate : public OLLockingWindowDelegate {
public:
    QList<OLLockingWindowController*> closed;
    void lockingWindowControllerWillClose(OLLockingWindowController* c) override { closed << c; }
};

// A session engine whose detach never answers.
class SilentEngine final : public MVSessionEngine {
public:
    // Ending the session succeeds at once, so only the detach step can hold up a lock that uses
    // this engine.
    void endSession(bool, Done done) override { done(true, {}); }
    void detach(bool, Done) override {}
};
} // namespace

class TestLocking : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AppDelegate> m_delegate;
    // Borrowed from the delegate, which owns the services. It is valid only while m_delegate holds
    // the object it was set with, and makeDelegate sets it anew.
    LockingServices* m_services = nullptr;
    QTemporaryDir m_dir;
    QString m_db;

    // Builds the delegate for one case. The raw services pointer is taken before the move, since
    // the unique_ptr is empty afterwards.
    AppDelegate& makeDelegate() {
        // Assigning the new delegate directly would construct it while the old one was still
        // alive. Resetting first keeps the two from overlapping on shared state such as the
        // database manager.
        m_delegate.reset();
        auto services = std::make_unique<LockingServices>();
        m_services = services.get();
        m_delegate = std::make_unique<AppDelegate>(std::move(services));
        return *m_delegate;
    }

    // An unlocked application with one document whose database is open in the shared manager.
    OLDocument* unlockWithDocument(AppDelegate& app) {
        auto made = std::make_unique<OLDocument>();
        OLDocument* doc = app.docController()->addDocument(std::move(made));
        doc->setFileURL(QUrl::fromLocalFile(m_dir.path())); // the package holding orlith.db
        // The document locks through the fixture's session, which lets a case change its engine,
        // its timeouts or its semaphore before locking.
        doc->setLockSession(&m_services->testSession);
        SealbaseManager* shared = SealbaseManager::sharedManager();
        // The path must be set before the open. A failed open returns null before the application
        // is told of any unlock, so callers check the result.
        shared->setDatabasePath(m_db);
        if (!shared->openKeyloftDatabaseWithPassword(Password))
            return nullptr;
        app.applicationDidUnlock();
        return doc;
    }

    // Waits up to `ms` for the lock to begin: long for a lock that is due, whatever the load;
    // a case that expects none passes a short time.
    static bool waitLocked(AppDelegate& app, int ms = 20000) {
        // Runs the event loop between checks and returns false on timeout instead of failing the
        // test, so a caller can also compare the result with an expected false.
        return QTest::qWaitFor([&] { return app.isLocked(); }, ms);
    }

    // The lock's end: the database closed and the password gone.
    static bool waitClosed() {
        SealbaseManager* shared = SealbaseManager::sharedManager();
        // Both halves are needed: a closed database with the password still cached would not count
        // as locked.
        return QTest::qWaitFor([&] { return !shared->isOpen() && shared->cachedPassword().isEmpty(); }, 20000);
    }

private slots:
    // Runs once before the first case. The database made here stays on disk for the whole run, and
    // every later open uses the same password.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_db = makeTestDatabase(m_dir, Password);
        QVERIFY(!m_db.isEmpty());
        AppDelegate::setupDefaults();
    }

    // Runs after each case, also after one that failed halfway, so it cannot assume that a lock
    // happened or finished.
    void cleanup() {
        // The delegate's session waits for its detach to end; what that end posted to the main
        // thread (the pasteboard's clearing) is delivered here, not in the next case.
        m_delegate.reset();
        QCoreApplication::sendPostedEvents();
        // The manager outlives the delegate. Closing it here keeps a case that never locked from
        // handing an open database to the next one.
        SealbaseManager::sharedManager()->reallyCloseDatabase();
        // Set by the screen lock case. Left in place, it would make later delegates see a
        // preference they did not ask for.
        UserDefaults::standard().removeObject(QStringLiteral("OLPreferenceLockWithScreenKey"));
    }

    // Saves the configuration twice and reads the table directly, to show that a second save
    // replaces the values instead of adding rows. It uses a manager of its own, so the shared one
    // stays closed.
    void configurationRowsStayOnePerName() {
        SealbaseManager db(m_db);
        QVERIFY(db.openKeyloftDatabaseWithPassword(Password));
        OLAutolockConfiguration defaults;
        defaults.loadConfiguration(&db); // no rows yet: the defaults stay
        QCOMPARE(defaults.isEnabled(), true);
        QCOMPARE(defaults.timerInterval(), 300.0f);

        QStringList changes;
        // Collects the name of the changed property from each notice, which checks the order and
        // the number of notices in one comparison.
        NotificationCenter::defaultCenter().addObserver(
            OLAutolockConfiguration::changeNotification(), nullptr, this, [&](const Notification& n) {
                changes << n.userInfo.value(OLAutolockConfiguration::whatChangedKey()).toString();
            });
        OLAutolockConfiguration config;
        config.setEnabled(false);
        config.setTimerInterval(90.5f);
        config.setTimerInterval(90.5f); // unchanged: no notice
        QCOMPARE(changes, (QStringList{"enabled", "timerInterval"}));
        QVERIFY(config.saveConfiguration(&db));
        config.setTimerInterval(60.0f);
        // The first save wrote 0 and 90.5. This one must overwrite 90.5 with 60 under the same
        // name.
        QVERIFY(config.saveConfiguration(&db));
        // The callback writes to the local list by reference, so it has to be gone before the
        // function returns.
        NotificationCenter::defaultCenter().removeObserversFor(this);

        const SqlRows rows =
            db.rowsFor(QStringLiteral("SELECT id, name, value FROM preferences WHERE scope = ? ORDER BY name"),
                       {KeyloftPaths::applicationIdentifier()});
        // Two names saved twice give 2 rows, not 4. Sorting by name puts the enabled flag first
        // and the interval second.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value("name").toString(), OLAutolockConfiguration::dbStorageKeyIsEnabled());
        QCOMPARE(rows[0].value("value").toString(), QStringLiteral("0"));
        // The float 60.0 is stored as text without a fraction.
        QCOMPARE(rows[1].value("value").toString(), QStringLiteral("60"));
        for (const SqlRow& row : rows)
            QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(row.value("id").toString()).hasMatch());

        OLAutolockConfiguration reread;
        reread.loadConfiguration(&db);
        QCOMPARE(reread.isEnabled(), false);
        QCOMPARE(reread.timerInterval(), 60.0f);
        // Later cases unlock with this same file. With the rows left in, they would load auto-lock
        // as off and an interval of 60 s instead of the defaults.
        QVERIFY(db.execute(QStringLiteral("DELETE FROM preferences")));
    }

    // Both columns count seconds from the last user event. The rows fit a check every 10 s from
    // the timer's start and the default limit of 300 s.
    void idleTimeLocksOnlyPastTheInterval_data() {
        QTest::addColumn<int>("timerStartedAfter");
        QTest::addColumn<int>("idleSeconds");
        QTest::addColumn<bool>("locks");
        // A check falls exactly on 300 s, and idle time equal to the limit must not lock.
        QTest::newRow("300 s idle on a tick") << 0 << 300 << false;
        // Started at 5 s, the timer has a check at 5 + 300 = 305 s, which is past the limit.
        QTest::newRow("tick at 305 s") << 5 << 305 << true;
        // The checks fall at 295 s and 305 s, and the clock stops at 300 s between them, so the
        // last check saw too little idle time.
        QTest::newRow("tick at 295 s") << 5 << 300 << false;
        QTest::newRow("next tick after 300 s") << 0 << 310 << true;
    }

    void idleTimeLocksOnlyPastTheInterval() {
        QFETCH(int, timerStartedAfter);
        QFETCH(int, idleSeconds);
        QFETCH(bool, locks);
        AppDelegate& app = makeDelegate();
        app.setLocked(false);
        app.userIsStillActive();
        m_services->fakeClock.advance(std::chrono::seconds(timerStartedAfter));
        app.startAutolockTimer();
        // Advances only the remainder, so that the total since the last event equals idleSeconds:
        // 5 + (305 - 5) = 305.
        m_services->fakeClock.advance(std::chrono::seconds(idleSeconds - timerStartedAfter));
        // The second round gives work queued during the first one a chance to run before the state
        // is read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(app.isLocked(), locks);
        // The timer must stop with the lock and keep running without it, so the expected value is
        // the opposite of the lock's.
        QCOMPARE(app.autolockTimerIsRunning(), !locks);
    }

    void syncHoldsTheLockOffAndDisablingStopsTheTimer() {
        AppDelegate& app = makeDelegate();
        app.setLocked(false);
        app.userIsStillActive();
        app.startAutolockTimer();
        m_services->syncRunning = true;
        // 1000 s is far past the 300 s limit, so only the running sync can be holding the lock
        // off.
        m_services->fakeClock.advance(1000s);
        QCoreApplication::processEvents();
        QVERIFY(!app.isLocked());
        m_services->syncRunning = false;
        app.autolockConfiguration()->setEnabled(false);
        // Checked without running the event loop: the change of configuration has to stop the
        // timer at once, and the next one has to start it again.
        QVERIFY(!app.autolockTimerIsRunning());
        app.autolockConfiguration()->setEnabled(true);
        QVERIFY(app.autolockTimerIsRunning());
        // The idle time is now 1010 s, so the first check of the restarted timer already locks.
        m_services->fakeClock.advance(10s); // idle counts from the last event, not from the change
        QVERIFY(waitLocked(app));
    }

    void screenLockSignalOnTheSessionBusLocks() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "needs a private session bus");
        AppDelegate& app = makeDelegate();
        // No connection exists under the second name, so that handle is disconnected and the
        // signal can only arrive over the session bus.
        DBusScreenLockObserver observer(bus, QDBusConnection(QStringLiteral("no-system-bus")));
        m_services->screenLock = &observer;
        QVERIFY(unlockWithDocument(app));
        // Switched on after the unlock, so the delegate has to react to the preference while it is
        // already running.
        UserDefaults::standard().setBool(QStringLiteral("OLPreferenceLockWithScreenKey"), true);
        QVERIFY(app.observingScreenNotifications());

        QDBusMessage signal =
            QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                       QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"));
        // The argument is the new state of the screen saver: true means it has become active.
        signal << true;
        QVERIFY(bus.send(signal));
        QVERIFY(waitLocked(app));
        QVERIFY(!app.observingScreenNotifications());
        // The application counts as locked before the database is closed, so the close needs a
        // wait of its own.
        QVERIFY(QTest::qWaitFor([] { return !SealbaseManager::sharedManager()->isOpen(); }, 20000));
    }

    // logind's PrepareForSleep(true) on the (here private) system bus locks while auto-lock is
    // on; the wake-up, and a sleep with auto-lock off, leave the application as it was.
    void sleepLocksWhenAutolockIsOn_data() {
        QTest::addColumn<bool>("autolock");
        QTest::addColumn<bool>("sleeping");
        QTest::addColumn<bool>("locks");
        QTest::newRow("going to sleep") << true << true << true;
        QTest::newRow("waking up") << true << false << false;
        QTest::newRow("auto-lock off") << false << true << false;
    }
    void sleepLocksWhenAutolockIsOn() {
        QFETCH(bool, autolock);
        QFETCH(bool, sleeping);
        QFETCH(bool, locks);
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "needs a private session bus");
        // A second, named connection plays the login service. It owns the service name, so its
        // signal carries the sender that the observer expects, while the observer listens on the
        // first connection.
        QDBusConnection logind = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("logind"));
        QVERIFY(logind.registerService(QStringLiteral("org.freedesktop.login1")));
        AppDelegate& app = makeDelegate();
        DBusSleepObserver observer(bus);
        m_services->sleep = &observer;
        QVERIFY(unlockWithDocument(app));
        app.autolockConfiguration()->setEnabled(autolock); // over what the unlock loaded
        // Observation follows the auto-lock setting, so with auto-lock off the signal has no
        // listener at all.
        QCOMPARE(observer.isObserving(), autolock);
        // A call on the same connection returns once the bus holds the observer's match rule.
        bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1"));

        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        QVERIFY(logind.send(signal));
        // A row that expects no lock waits the full 2 s, gets false and compares it with false.
        QCOMPARE(waitLocked(app, locks ? 20000 : 2000), locks);
        if (locks) {
            QVERIFY(!observer.isObserving());
            QVERIFY(waitClosed());
        }
        app.autolockConfiguration()->setEnabled(true);
        logind.unregisterService(QStringLiteral("org.freedesktop.login1"));
        // connectToBus returns an existing connection of the same name, so the name and the
        // connection are dropped for the next row to start afresh.
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    }

    // The lock takes a copied password off the clipboard, but not what someone copied since.
    void lockClearsOurValueFromTheClipboard_data() {
        QTest::addColumn<bool>("copiedSince");
        QTest::newRow("our value") << false;
        QTest::newRow("copied by someone else since") << true;
    }
    void lockClearsOurValueFromTheClipboard() {
        QFETCH(bool, copiedSince);
        AppDelegate& app = makeDelegate();
        QVERIFY(unlockWithDocument(app));
        // Copying through the eraseboard marks the value as the application's own. The text set
        // below goes straight to the clipboard and replaces it.
        MVEraseboard::sharedEraseboard().setString(QStringLiteral("copied password"));
        if (copiedSince)
            QGuiApplication::clipboard()->setText(QStringLiteral("someone else's text"));
        app.lockApplication();
        QVERIFY(waitLocked(app));
        // Polled, because the clipboard may be cleared after isLocked() turns true.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                     copiedSince ? QStringLiteral("someone else's text") : QString());
        // The clipboard is shared by all rows, so the other text must not be left for later cases.
        QGuiApplication::clipboard()->clear();
        QVERIFY(waitClosed());
    }

    // Opens everything a lock has to shut (a sheet, an auxiliary window, the account window, a
    // filled pasteboard), requests the lock twice and then checks the order of the steps, the
    // single completion and what remains.
    void lockRunsInOrderAndLeavesNoSecretBehind() {
        AppDelegate& app = makeDelegate();
        OLDocument* doc = unlockWithDocument(app);
        QVERIFY(doc);
        doc->makeWindowControllers();
        doc->showWindows();
        QWidget* mainWindow = doc->editWindowController()->window();
        auto* sheet = new QDialog(mainWindow);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->show();
        // Declared before aux, so it is destroyed after the controller that points to it.
        RecordingLockingDelegate windowDelegate;
        OLLockingWindowController aux;
        aux.setDelegate(&windowDelegate);
        aux.showWindow();
        app.showKeyloftCloudSignInWindow();
        // The QPointer turns null when the window is destroyed, which tells a deleted window from
        // one that is merely hidden.
        QPointer<QWidget> accountWindow = app.cloudAccountWindowController()->window();
        QVERIFY(accountWindow->isVisible());
        // It opens at the size of its sign-in pane, not of its tallest one.
        QWidget* signInPane = app.cloudAccountWindowController()->accountTabViewController()->signInViewController();
        QVERIFY2(
            accountWindow->height() <= signInPane->sizeHint().height() * 3 / 2,
            qPrintable(QStringLiteral("%1 > %2").arg(accountWindow->height()).arg(signInPane->sizeHint().height())));
        SealbaseManager* shared = SealbaseManager::sharedManager();
        // Without a cached password beforehand, finding none after the lock would prove nothing.
        QVERIFY(!shared->cachedPassword().isEmpty());

        QStringList order;
        auto note = [&](const QString& step) { order << step; };
        NotificationCenter& center = NotificationCenter::defaultCenter();
        // Records whether the database was still open when the notice came, since listeners must
        // be able to use it at that point.
        center.addObserver(OLApplicationWillLockNotification, nullptr, this, [&](const Notification&) {
            note(shared->isOpen() ? "willLock(open)" : "willLock(closed)");
        });
        center.addObserver(OLPrivatePasteboardDidClearNotification, nullptr, this,
                           [&](const Notification&) { note("pasteboardCleared"); });
        // Holding the shared pointer keeps this object alive through the lock, so its contents can
        // be inspected afterwards and compared with the one the name then yields.
        const std::shared_ptr<NamedPasteboard> copied =
            NamedPasteboard::withName(KeyloftPaths::applicationIdentifier());
        copied->setContents({{DMPasteboard::EntriesMimeType, QByteArray("copied entry")}});
        // Atomic, so the completion may run on another thread than the one waiting here.
        std::atomic<int> completions{0};
        std::atomic<bool> closedAtCompletion{false};
        std::atomic<bool> passwordGoneAtCompletion{false};
        auto completion = [&] {
            closedAtCompletion = !shared->isOpen();
            passwordGoneAtCompletion = shared->cachedPassword().isEmpty();
            // Counted last: once the wait below sees a count above 0, both flags have been
            // written.
            ++completions;
        };
        app.lockApplicationWithCompletion(completion);
        app.lockApplicationWithCompletion(completion); // while locking: nothing
        // Waits for both events, because either may come last. The short extra wait then gives a
        // wrong second completion time to show up.
        QVERIFY(QTest::qWaitFor([&] { return completions > 0 && order.contains("pasteboardCleared"); }, 20000));
        QTest::qWait(50);
        center.removeObserversFor(this);

        QCOMPARE(completions.load(), 1);
        QVERIFY(closedAtCompletion);
        QVERIFY(passwordGoneAtCompletion);
        QCOMPARE(order, (QStringList{"willLock(open)", "pasteboardCleared"}));
        QVERIFY(copied->types().isEmpty());
        // After the lock the name leads to a new pasteboard, so an old holder no longer shares
        // contents with it.
        QVERIFY(NamedPasteboard::withName(KeyloftPaths::applicationIdentifier()) != copied);
        QVERIFY(!sheet->isVisible());
        QVERIFY(!aux.isWindowVisible());
        QCOMPARE(windowDelegate.closed, QList<OLLockingWindowController*>{&aux});
        QVERIFY(!app.cloudAccountWindowController());
        // The controller is gone at once, but its window may be deleted later by the event loop,
        // hence the polling.
        QTRY_VERIFY(!accountWindow);
        QCOMPARE(doc->editWindowController()->currentScreen(), EditWindowController::Screen::Unlock);
        QVERIFY(!app.autolockTimerIsRunning());
        // The lock took the semaphore's single count and gave it back.
        QCOMPARE(m_services->testSession.endSessionSemaphore().available(), 1);

        app.lockApplicationWithCompletion(completion); // already locked: the completion never runs
        QTest::qWait(100);
        QCOMPARE(completions.load(), 1);
    }

    void aSyncThatOutlastsTheWaitIsCancelled() {
        AppDelegate& app = makeDelegate();
        OLDocument* doc = unlockWithDocument(app);
        QVERIFY(doc);
        // The document gives up waiting for the session after 50 ms, which keeps the case short.
        doc->setEndSessionWaitMs(50);
        SessionSemaphore& semaphore = m_services->testSession.endSessionSemaphore();
        // Takes the count from 1 to 0, so the lock's own wait must time out and cancel the sync.
        QVERIFY(semaphore.tryAcquire()); // a session is ending and keeps the count
        std::atomic<bool> done{false};
        app.lockApplicationWithCompletion([&] { done = true; });
        QVERIFY(QTest::qWaitFor([&] { return done.load(); }, 20000));
        const Error error = m_services->testSession.lastError();
        QCOMPARE(error.localizedDescription(), QStringLiteral("Sync canceled from lock"));
        QCOMPARE(error.failureReason(), QStringLiteral("Keyloft locked while the previous sync was in progress"));
        QCOMPARE(semaphore.available(), 0); // not given back: the wait never took it
        // Gives back the count this case took itself, from 0 to 1, before cleanup destroys the
        // delegate.
        semaphore.release();
        QVERIFY(!SealbaseManager::sharedManager()->isOpen());
    }

    void aDetachThatNeverAnswersStillClosesTheDatabase() {
        AppDelegate& app = makeDelegate();
        OLDocument* doc = unlockWithDocument(app);
        QVERIFY(doc);
        m_services->testSession.setEngine(std::make_shared<SilentEngine>());
        m_services->testSession.setDetachTimeoutMs(1500); // longer than the guard below
        // At 200 ms the guard ends the wait long before the 1500 ms detach timeout.
        doc->setLockGuardMs(200);
        std::atomic<bool> done{false};
        app.lockApplicationWithCompletion([&] { done = true; });
        QVERIFY(QTest::qWaitFor([&] { return done.load(); }, 20000));
        QVERIFY(!SealbaseManager::sharedManager()->isOpen());
        QVERIFY(SealbaseManager::sharedManager()->cachedPassword().isEmpty());
        m_services->testSession.setEngine(nullptr);
    }

    void lockNoticeOnlyForIdleAndScreenLocksWhenEnabled_data() {
        QTest::addColumn<bool>("byIdleCheck");
        QTest::addColumn<bool>("noticeEnabled");
        QTest::addColumn<bool>("posted");
        QTest::newRow("idle, enabled") << true << true << true;
        QTest::newRow("idle, disabled") << true << false << false;
        QTest::newRow("menu, enabled") << false << true << false;
    }

    // No database is opened here. Clearing the locked flag is enough for the lock call to have
    // something to do.
    void lockNoticeOnlyForIdleAndScreenLocksWhenEnabled() {
        QFETCH(bool, byIdleCheck);
        QFETCH(bool, noticeEnabled);
        QFETCH(bool, posted);
        AppDelegate& app = makeDelegate();
        app.setLockingNotificationEnabled(noticeEnabled);
        app.setLocked(false);
        // The idle route asks for a lock with a notice, the menu route for a plain one, so the
        // enabled setting alone must not produce a notice.
        if (byIdleCheck)
            app.lockWithNotification();
        else
            app.lockApplication();
        QVERIFY(waitLocked(app));
        QCoreApplication::processEvents();
        // Moves the fake clock on, so a notice posted up to a second late is counted too.
        m_services->fakeClock.advance(1s);
        const auto& notices = m_services->fakeNotifier.posted();
        QCOMPARE(notices.size(), posted ? 1 : 0);
        if (posted) {
            QCOMPARE(notices[0].identifier, QStringLiteral("KeyloftIsLockedNotification"));
            QCOMPARE(notices[0].title, QStringLiteral("Keyloft is locked"));
        }
    }
};

KEYLOFT_TEST_MAIN(TestLocking)
#include "tst_locking.moc"
