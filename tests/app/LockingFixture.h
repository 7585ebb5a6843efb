#pragma once

#include "AppServices.h"
#include "FakeDesktopNotifier.h"
#include "FakeClock.h"
#include "FakeScreenLockObserver.h"
#include "MVSession.h"
#include "../document/TestDatabase.h"

#include <QStringList>

#include <atomic>

// The desktop as the locking tests see it: a hand-moved clock, a screen lock and notification
// centre that record, a session of the test's own and a sync flag the test sets.
class LockingServices : public AppServices {
public:
    FakeClock fakeClock{std::chrono::hours(1)};
    FakeScreenLockObserver fakeScreenLock;
    FakeDesktopNotifier fakeNotifier;
    MVSession testSession;
    ScreenLockObserver* screenLock = &fakeScreenLock; // a test may put the D-Bus one here
    std::atomic<bool> syncRunning{false};
    std::atomic<int> terminations{0};
    QList<QUrl> openedUrls;

    void runAlert(const QString&, const QString&) override {}
    void presentError(const Error&) override {}
    void terminate() override { ++terminations; }
    bool isHelperAgentRunning() override { return false; }
    void openUrl(const QUrl& url) override { openedUrls << url; }
    Clock& clock() override { return fakeClock; }
    ScreenLockObserver& screenLockObserver() override { return *screenLock; }
    DesktopNotifier& notifier() override { return fakeNotifier; }
    MVSession& session() override { return testSession; }
    bool isSyncInProgress() override { return syncRunning; }
};
