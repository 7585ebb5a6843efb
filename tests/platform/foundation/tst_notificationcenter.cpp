/*
 * Checks who receives a posted notification, on which thread and in what order. A post from the
 * main thread calls the handlers before it returns, while one from another thread is queued and
 * runs when the main thread next handles events. An observer is chosen by name and sender address,
 * and it goes when its token is removed, when its context is removed or destroyed, or by a
 * narrower match of context, name and sender. Each test makes its own NotificationCenter, so no
 * observers carry over from one to the next.
 */
#include "FoundationTests.h"

#include "platform/foundation/NotificationCenter.h"

#include <QtTest>

#include <thread>

namespace {
const QString kChanged = QStringLiteral("TestDidChangeNotification");
}

class TestNotificationCenter : public QObject {
    Q_OBJECT
private slots:
    void postFromMainThreadIsDeliveredAtOnce() {
        NotificationCenter center;
        int calls = 0;
        QVariantMap seen;
        center.addObserver(kChanged, nullptr, nullptr, [&](const Notification& n) {
            ++calls;
            seen = n.userInfo;
        });
        center.post(kChanged, nullptr, {{QStringLiteral("count"), 3}});
        QCOMPARE(calls, 1);
        QCOMPARE(seen.value(QStringLiteral("count")).toInt(), 3);
    }

    void postFromWorkerArrivesOnMainThread() {
        NotificationCenter center;
        QList<QThread*> threads;
        int sender = 0;
        center.addObserver(kChanged, &sender, nullptr, [&](const Notification& n) {
            QCOMPARE(n.object, static_cast<const void*>(&sender));
            threads.append(QThread::currentThread());
        });
        std::thread worker([&] {
            for (int i = 0; i < 3; ++i)
                center.post(kChanged, &sender);
        });
        // join() blocks this thread without running its event loop, so none of the three queued
        // posts can have arrived yet. QTRY_COMPARE then handles events until they have. The list
        // needs no lock because the handler runs on this thread alone.
        worker.join();
        QVERIFY(threads.isEmpty()); // queued, not run on the worker
        QTRY_COMPARE(threads.size(), 3);
        for (QThread* thread : threads)
            QCOMPARE(thread, QCoreApplication::instance()->thread());
    }

    void filtersByNameAndSender_data() {
        QTest::addColumn<QString>("observedName");
        QTest::addColumn<int>("observedSender"); // 0 = any
        QTest::addColumn<QString>("postedName");
        QTest::addColumn<int>("postedSender"); // 0 = none
        QTest::addColumn<bool>("delivered");
        QTest::newRow("same name, any sender") << kChanged << 0 << kChanged << 1 << true;
        QTest::newRow("same name, no sender posted") << kChanged << 0 << kChanged << 0 << true;
        QTest::newRow("same sender") << kChanged << 1 << kChanged << 1 << true;
        QTest::newRow("other sender") << kChanged << 1 << kChanged << 2 << false;
        QTest::newRow("sender wanted, none posted") << kChanged << 1 << kChanged << 0 << false;
        QTest::newRow("other name") << kChanged << 0 << QStringLiteral("Other") << 1 << false;
        QTest::newRow("every name") << QString() << 1 << QStringLiteral("Other") << 1 << true;
    }

    void filtersByNameAndSender() {
        QFETCH(QString, observedName);
        QFETCH(int, observedSender);
        QFETCH(QString, postedName);
        QFETCH(int, postedSender);
        QFETCH(bool, delivered);
        int senders[3] = {0, 0, 0};
        // Turns a row's number into an address to compare: 0 gives null, 1 and 2 give distinct
        // elements. For instance, observing 1 and posting 2 compares different addresses and must
        // deliver nothing. The values of the ints play no part.
        auto senderAt = [&](int i) -> const void* { return i ? &senders[i] : nullptr; };
        NotificationCenter center;
        int calls = 0;
        center.addObserver(observedName, senderAt(observedSender), nullptr, [&](const Notification&) { ++calls; });
        center.post(postedName, senderAt(postedSender));
        QCOMPARE(calls, delivered ? 1 : 0);
    }

    void destroyedContextRemovesItsObservers() {
        NotificationCenter center;
        int calls = 0;
        auto* context = new QObject;
        center.addObserver(kChanged, nullptr, context, [&](const Notification&) { ++calls; });
        center.addObserver(QStringLiteral("Other"), nullptr, context, [&](const Notification&) { ++calls; });
        center.post(kChanged);
        // Takes both observers away, the one for the other name as well, so the count stays at the
        // 1 from the first post.
        delete context;
        center.post(kChanged);
        center.post(QStringLiteral("Other"));
        QCOMPARE(calls, 1);
        // A new object at the same address starts with no observers.
        auto* again = new QObject;
        center.addObserver(kChanged, nullptr, again, [&](const Notification&) { ++calls; });
        // The center must watch for the destruction of this second object too, or its handler
        // would raise the count to 2.
        delete again;
        center.post(kChanged);
        QCOMPARE(calls, 1);
    }

    void handlersMayRemoveObserversAndDestroyContexts() {
        NotificationCenter center;
        QStringList calls;
        auto* doomed = new QObject;
        NotificationCenter::Token self = 0;
        // The handler captures self by reference because the token is known only after
        // addObserver() returns; by the time of the post it is set.
        self = center.addObserver(kChanged, nullptr, nullptr, [&](const Notification&) {
            calls << QStringLiteral("once");
            center.removeObserver(self);
        });
        center.addObserver(kChanged, nullptr, nullptr, [&](const Notification&) {
            calls << QStringLiteral("killer");
            delete doomed;
            doomed = nullptr;
        });
        // Registered after the killer, so its context dies in the middle of the same post. The
        // handler must be skipped although it was present when delivery began.
        center.addObserver(kChanged, nullptr, doomed, [&](const Notification&) { calls << QStringLiteral("doomed"); });
        center.addObserver(kChanged, nullptr, nullptr, [&](const Notification&) { calls << QStringLiteral("last"); });
        center.post(kChanged);
        QCOMPARE(calls, (QStringList{"once", "killer", "last"}));
        calls.clear();
        center.post(kChanged);
        QCOMPARE(calls, (QStringList{"killer", "last"}));
    }

    void removesByContextNameAndSender() {
        NotificationCenter center;
        QObject context;
        int a = 0, b = 0;
        QStringList calls;
        center.addObserver(kChanged, &a, &context, [&](const Notification&) { calls << QStringLiteral("a"); });
        center.addObserver(kChanged, &b, &context, [&](const Notification&) { calls << QStringLiteral("b"); });
        center.addObserver(QStringLiteral("Other"), nullptr, &context,
                           [&](const Notification&) { calls << QStringLiteral("other"); });
        // Narrowest removal first: name and sender must both match, so the observers for &b and
        // for the other name stay.
        center.removeObserver(&context, kChanged, &a);
        center.post(kChanged, &a);
        center.post(kChanged, &b);
        center.post(QStringLiteral("Other"));
        QCOMPARE(calls, (QStringList{"b", "other"}));
        calls.clear();
        // Without a sender the name is enough, which takes the observer of &b.
        center.removeObserver(&context, kChanged);
        center.post(kChanged, &b);
        center.post(QStringLiteral("Other"));
        QCOMPARE(calls, (QStringList{"other"}));
        center.removeObserversFor(&context);
        center.post(QStringLiteral("Other"));
        QCOMPARE(calls, (QStringList{"other"}));
    }
};

int runNotificationCenterTests(int argc, char** argv) {
    TestNotificationCenter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_notificationcenter.moc"
