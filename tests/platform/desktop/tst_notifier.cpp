/*
 * Drives a DBusDesktopNotifier against a fake notification server over a real session bus. A post
 * travels from the notifier to the server's Notify, the id comes back as the reply, and the
 * server's signals return to the notifier, whose actionInvoked is caught by a spy. Since all of
 * this is asynchronous, the cases poll for calls that should arrive and flush the bus before
 * checking that something did not happen.
 */
#include "TestSuites.h"

#include "platform/desktop/DBusDesktopNotifier.h"
#include "FakeBus.h"
#include "FakeNotificationServer.h"

#include <QtTest>

namespace {
DesktopNotification lockNotice() {
    return {QStringLiteral("KeyloftIsLockedNotification"), QStringLiteral("Keyloft is locked"), QString(), QString(),
            QString()};
}

DesktopNotification passwordNotice() {
    return {QStringLiteral("PasswordRequired"), QStringLiteral("Password Required"),
            QStringLiteral("Sign in to resume automatic syncing."), QStringLiteral("ShowApplication"),
            QStringLiteral("Show")};
}
// A notifier on the private session bus with a notification server on the far side.
struct Rig {
    // Posts and waits until the server's answer has reached the notifier; returns the server's id.
    uint postAndSettle(const DesktopNotification& notice) {
        // The count is taken before posting so that a repeated post is also waited for, not
        // mistaken for an earlier one.
        const qsizetype before = server.notices.count();
        notifier.post(notice);
        // Notify's reply leaves on the same connection as the ping that flush() sends, and ahead
        // of it, so a seen ping means the notifier has its id. The 0 returned on a timeout can't
        // be a real id, as the server's start at 42.
        if (!QTest::qWaitFor([&] { return server.notices.count() > before; }) || !bus.flush())
            return 0;
        return server.notices.last().id;
    }

    // Order matters here: the server registers on the bus, and the notifier is created once the
    // service name is claimed. Destruction runs the other way, so the spy goes before the notifier
    // and the server before the bus.
    FakeBus bus;
    FakeNotificationServer server{bus};
    DBusDesktopNotifier notifier;
    QSignalSpy invoked{&notifier, &DesktopNotifier::actionInvoked};
};
} // namespace

class TestNotifier : public QObject {
    Q_OBJECT
private slots:
    void postSendsNotify_data() {
        QTest::addColumn<bool>("withAction");
        QTest::newRow("plain") << false;
        QTest::newRow("with action") << true;
    }
    void postSendsNotify() {
        QFETCH(bool, withAction);
        Rig rig;
        // These names are references into rig, so the tests act on the same objects that
        // postAndSettle uses.
        auto& [bus, server, notifier, invoked] = rig;
        QVERIFY(notifier.isAvailable());
        const DesktopNotification notice = withAction ? passwordNotice() : lockNotice();
        notifier.post(notice);
        QTRY_COMPARE(server.notices.count(), 1);
        const FakeNotificationServer::Notice& seen = server.notices.first();
        QCOMPARE(seen.application, QStringLiteral("Keyloft"));
        QCOMPARE(seen.replaces, 0u);
        QCOMPARE(seen.title, notice.title);
        QCOMPARE(seen.body, notice.body);
        // The action list alternates identifier and label, so one action gives two entries and a
        // plain notice gives none.
        QCOMPARE(seen.actions, withAction ? QStringList({notice.actionIdentifier, notice.actionLabel}) : QStringList());
    }

    void actionOnOurNoticeReachesUs() {
        Rig rig;
        auto& [bus, server, notifier, invoked] = rig;
        const uint id = rig.postAndSettle(passwordNotice());
        QVERIFY(id != 0);

        // With id 42 this names 142, which the notifier was never given. Both signals are sent
        // before the flush, so a count of 1 shows that just the second was passed on.
        server.invokeAction(id + 100, QStringLiteral("ShowApplication")); // another program's notice
        server.invokeAction(id, QStringLiteral("ShowApplication"));
        QVERIFY(bus.flush());
        QCOMPARE(invoked.count(), 1);
        QCOMPARE(invoked.first(),
                 QVariantList({QStringLiteral("PasswordRequired"), QStringLiteral("ShowApplication")}));

        // Once the server has closed it, the id is no longer ours.
        server.reportClosed(id);
        server.invokeAction(id, QStringLiteral("ShowApplication"));
        QVERIFY(bus.flush());
        QCOMPARE(invoked.count(), 1);
    }

    void repostReplacesAndRemoveCloses() {
        Rig rig;
        auto& [bus, server, notifier, invoked] = rig;
        const uint id = rig.postAndSettle(passwordNotice());
        QVERIFY(id != 0);
        // The first id is known by now, so this post carries it as replaces and the server answers
        // with the same id.
        QCOMPARE(rig.postAndSettle(passwordNotice()), id);
        QCOMPARE(server.notices.last().replaces, id);

        notifier.remove(QStringLiteral("PasswordRequired"));
        QTRY_COMPARE(server.closed, QList<uint>{id});
        // The notice was removed by us, not reported closed by the server, and its id must be
        // forgotten just the same.
        server.invokeAction(id, QStringLiteral("ShowApplication"));
        QVERIFY(bus.flush());
        QCOMPARE(invoked.count(), 0);

        notifier.remove(QStringLiteral("PasswordRequired")); // nothing left to close
        notifier.post(lockNotice());
        // Two password posts and this lock notice make three. Its arrival also shows that the
        // second remove() sent no close ahead of it, which the next check relies on.
        QTRY_COMPARE(server.notices.count(), 3);
        QCOMPARE(server.closed.count(), 1);
    }

    // A notice removed, or posted again, before the server answered must not stay on screen.
    void noticeSupersededInFlightIsClosed() {
        Rig rig;
        auto& [bus, server, notifier, invoked] = rig;
        // No event loop runs between these two calls, so remove() comes before the server's id is
        // known. The close can go out only after the reply has brought the id.
        notifier.post(lockNotice());
        notifier.remove(lockNotice().identifier);
        QTRY_COMPARE(server.notices.count(), 1);
        QTRY_COMPARE(server.closed, QList<uint>{server.notices.first().id});

        notifier.post(passwordNotice());
        // The second post can't name the first as replaced, because that id hasn't arrived yet.
        // The server therefore gives out 43 and 44 after the lock notice's 42, and 43 has to be
        // closed once its reply comes in.
        notifier.post(passwordNotice());
        QTRY_COMPARE(server.notices.count(), 3);
        QTRY_COMPARE(server.closed.count(), 2);
        QCOMPARE(server.closed.last(), server.notices.at(1).id);
        QVERIFY(server.notices.at(2).id != server.notices.at(1).id);
        // The later notice is the one we hold: removing it closes it.
        notifier.remove(passwordNotice().identifier);
        QTRY_COMPARE(server.closed.count(), 3);
        QCOMPARE(server.closed.last(), server.notices.at(2).id);
    }

    void missingServiceIsHarmless() {
        FakeBus bus; // no notification server on it
        DBusDesktopNotifier notifier;
        QVERIFY(!notifier.isAvailable());
        // An expected message that does not turn up fails the test, so this also checks that the
        // warning is given.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unable to show notification.*KeyloftIsLocked"));
        notifier.post(lockNotice());
        // The failure arrives as an asynchronous reply, so the event loop has to run for a while
        // before the warning appears.
        QTest::qWait(200);
        notifier.remove(lockNotice().identifier);

        // A QDBusConnection made from an unknown name is simply not connected, which stands for a
        // session without a bus.
        DBusDesktopNotifier detached(QDBusConnection(QStringLiteral("no-such-connection")));
        QVERIFY(!detached.isAvailable());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No session bus"));
        detached.post(lockNotice());
    }
};

int runNotifierTests(int argc, char** argv) {
    TestNotifier tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_notifier.moc"
