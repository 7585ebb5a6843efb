#pragma once

// For tests that link keyloft_app.

#include "app/AppServices.h"
#include "platform/foundation/Error.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>

// The desktop as a test sees it: nothing is shown, opened or ended; what the application
// asked is noted in a record. What locking uses (clock, screen lock, sleep, notifier,
// session, sync state) is the desktop's unless the test puts a stand-in in its place.
class FakeAppServices : public AppServices {
public:
    // What the application asked. The delegate owns its services, so a test that launches
    // it more than once gives each launch's services its own record to keep.
    struct Record {
        QStringList alerts; // "title: text"
        QList<Error> errors;
        QList<QUrl> openedUrls;
        std::atomic<int> terminations{0};
        bool agentRunning = false;

        void clear() {
            alerts.clear();
            errors.clear();
            openedUrls.clear();
            terminations = 0;
            agentRunning = false;
        }
    };
    // Where a presented error is noted: in the errors, or among the alerts as its text.
    enum class ErrorsNoted { Apart, AsAlerts };

    FakeAppServices() : record(m_ownRecord) {}
    explicit FakeAppServices(Record& outside) : record(outside) {}

    Record& record;
    ErrorsNoted errorsNoted = ErrorsNoted::AsAlerts;
    // Stand-ins; null leaves the desktop's. A test may change them while the services are in use.
    Clock* clockInUse = nullptr;
    ScreenLockObserver* screenLock = nullptr;
    ScreenLockObserver* sleep = nullptr;
    DesktopNotifier* notifierInUse = nullptr;
    MVSession* sessionInUse = nullptr;
    std::function<bool()> syncInProgress;
    // Called on each terminate(), before it is counted.
    std::function<void()> onTerminate;

    void runAlert(const QString& title, const QString& text) override { record.alerts << title + ": " + text; }
    void presentError(const Error& error) override {
        if (errorsNoted == ErrorsNoted::AsAlerts)
            record.alerts << error.toString();
        else
            record.errors << error;
    }
    void terminate() override {
        if (onTerminate)
            onTerminate();
        ++record.terminations;
    }
    bool isHelperAgentRunning() override { return record.agentRunning; }
    void openUrl(const QUrl& url) override { record.openedUrls << url; }
    Clock& clock() override { return clockInUse ? *clockInUse : AppServices::clock(); }
    ScreenLockObserver& screenLockObserver() override {
        return screenLock ? *screenLock : AppServices::screenLockObserver();
    }
    ScreenLockObserver& sleepObserver() override { return sleep ? *sleep : AppServices::sleepObserver(); }
    DesktopNotifier& notifier() override { return notifierInUse ? *notifierInUse : AppServices::notifier(); }
    MVSession& session() override { return sessionInUse ? *sessionInUse : AppServices::session(); }
    bool isSyncInProgress() override { return syncInProgress ? syncInProgress() : AppServices::isSyncInProgress(); }

private:
    Record m_ownRecord;
};
