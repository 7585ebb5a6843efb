/*
 * Steers an OLEndSessionPoller by hand, with lambdas for the push check, the busy reason and the
 * session end, and reads its decisions partly from the shared log. The interval rows write one
 * user default, which cleanup removes so that a row cannot inherit the value of the row before it.
 */
#include "support/TestMain.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/MVLogger.h"
#include "sync/OLEndSessionPoller.h"
#include "platform/foundation/UserDefaults.h"

#include <QtTest>

class TestEndSessionPoller : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MVLogger::sharedLogger().setLogging(true); }
    void cleanup() { UserDefaults::standard().removeObject(MVSessionHWMDelayKey); }

    void interval_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("seconds");
        QTest::newRow("unset") << QVariant() << 10;
        // Text that is not a number gives the same 10 seconds as no setting at all.
        QTest::newRow("text") << QVariant(QStringLiteral("thirty")) << 10;
        QTest::newRow("thirty") << QVariant(30) << 30;
    }

    void interval() {
        QFETCH(QVariant, value);
        QFETCH(int, seconds);
        // The unset row stores nothing, so it exercises the absent key and not an empty value.
        if (value.isValid())
            UserDefaults::standard().setValue(MVSessionHWMDelayKey, value);
        QCOMPARE(OLEndSessionPoller::interval(), seconds);
    }

    void pollsOnlyWithSomethingToPushAndOnlyWhenNothingIsBusy() {
        OLEndSessionPoller poller;
        bool push = false;
        QString busy;
        int ends = 0;
        // The lambdas capture by reference, so changing push or busy later changes the poller's
        // next answer.
        poller.setShouldPush([&] { return push; });
        poller.setBusyReason([&] { return busy; });
        poller.setEndSession([&] { ++ends; });
        poller.start();
        QVERIFY(!poller.isPolling());
        push = true;
        poller.start();
        poller.start(); // one timer only
        QVERIFY(poller.isPolling());

        busy = QStringLiteral("EditWindowController isEditing");
        poller.poll();
        QVERIFY(poller.isPolling()); // polling goes on
        // Leaves time for an end delivered late through the event loop, which would otherwise go
        // unnoticed.
        QTest::qWait(50);
        QCOMPARE(ends, 0);
        QVERIFY(MVLogger::sharedLogger().getLogContents().contains(
            QStringLiteral("Not ending session during polling -- EditWindowController isEditing")));

        busy.clear();
        QSignalSpy requested(&poller, &OLEndSessionPoller::sessionEndRequested);
        poller.poll();
        QCOMPARE(requested.count(), 1);
        // The signal is counted right after poll(), while the callback is awaited because it may
        // arrive later.
        QTRY_COMPARE(ends, 1);
        QVERIFY(
            MVLogger::sharedLogger().getLogContents().contains(QStringLiteral("Allowing end session during polling")));

        push = false;
        QVERIFY(!poller.shouldEndSessionDuringPolling());
        QVERIFY(MVLogger::sharedLogger().getLogContents().contains(
            QStringLiteral("Not ending session during polling -- shouldPush is NO")));
        poller.stop();
        QVERIFY(!poller.isPolling());
    }
};

KEYLOFT_TEST_GUILESS_MAIN(TestEndSessionPoller)
#include "tst_endsessionpoller.moc"
