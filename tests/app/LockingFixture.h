#pragma once

#include "app/AppDelegate.h"
#include "mainwindow/EditWindowController.h"
#include "support/FakeDesktopNotifier.h"
#include "support/FakeClock.h"
#include "support/FakeScreenLockObserver.h"
#include "platform/corekeyloft/MVSession.h"
#include "app/OLApplication.h"
#include "app/OLAutolockConfiguration.h"
#include "document/OLDocument.h"
#include "document/OLDocumentController.h"
#include "support/TestDatabase.h"
#include "support/FakeAppServices.h"
#include "support/TestMain.h"

#include <QStringList>
#include <QtTest>

#include <atomic>

// The desktop as the locking tests see it: a hand-moved clock, a screen lock and notification
// centre that record, a session of the test's own and a sync flag the test sets.
class LockingServices : public FakeAppServices {
public:
    FakeClock fakeClock{std::chrono::hours(1)};
    FakeScreenLockObserver fakeScreenLock;
    FakeDesktopNotifier fakeNotifier;
    MVSession testSession;
    FakeScreenLockObserver fakeSleep;
    std::atomic<bool> syncRunning{false};
    std::atomic<bool> openAtTermination{false}; // the database, when terminate() was last called

    LockingServices() {
        clockInUse = &fakeClock;
        screenLock = &fakeScreenLock; // a test may put the D-Bus one here
        sleep = &fakeSleep;
        notifierInUse = &fakeNotifier;
        sessionInUse = &testSession;
        syncInProgress = [this] { return syncRunning.load(); };
        onTerminate = [this] { openAtTermination = SealbaseManager::sharedManager()->isOpen(); };
    }
};

// The document of the package in `folder`, as the application opens it: windows made, the menu
// bar installed on the main window, the windows shown (the unlock screen).
inline OLDocument* showDocument(AppDelegate& app, LockingServices& services, const QString& folder) {
    OLDocument* doc = app.docController()->addDocument(std::make_unique<OLDocument>());
    doc->setFileURL(QUrl::fromLocalFile(folder));
    doc->setLockSession(&services.testSession);
    doc->makeWindowControllers();
    app.installMenuBar(doc->editWindowController()->mainWindow());
    doc->showWindows();
    return doc;
}

// The shortest of the auto-lock intervals the preferences offer: one minute.
constexpr float ShortestAutolockInterval = 60.0f;

// Sets the shortest interval, touches the window once, then moves the clock on without any
// input: short of the interval the application stays unlocked; past it the lock begins.
inline void idlePastShortestInterval(AppDelegate& app, LockingServices& services, QWidget* window) {
    using namespace std::chrono_literals;
    app.autolockConfiguration()->setTimerInterval(ShortestAutolockInterval);
    QVERIFY(app.autolockConfiguration()->saveConfiguration());
    QTest::mouseMove(window, window->rect().center()); // the last touch
    QCoreApplication::processEvents();
    services.fakeClock.advance(50s);
    QCoreApplication::processEvents();
    QVERIFY(!app.isLocked());
    services.fakeClock.advance(20s);
}

// Runs a test object whose `activity` member is the application's idle clock, inside the
// application class that reports every user event to it.
template <class Test> int execWithIdleClock(int argc, char** argv) {
    TestSupport::isolate();
    OLApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    Test test;
    app.setActivityHandler([&test] {
        if (test.activity)
            test.activity();
    });
    return QTest::qExec(&test, argc, argv);
}
