/*
 * Checks three small building blocks: the parts and text of an Error, the order and re-entrancy of
 * SerialQueue, and comparing and clearing SecureBytes. Each slot builds its own objects, so the
 * slots share no state, and runBasicsTests hands them to QTest::qExec.
 */
#include "FoundationTests.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/foundation/SerialQueue.h"

#include <QtTest>

#include <atomic>

class TestBasics : public QObject {
    Q_OBJECT
private slots:
    void errorCarriesItsParts() {
        Error none;
        QVERIFY(!none);
        Error e(QStringLiteral("TestDomain"), 7, QStringLiteral("Broken"), QStringLiteral("because"));
        QVERIFY(e);
        QCOMPARE(e.toString(), QStringLiteral("TestDomain (7): Broken: because"));
        Error out;
        QVERIFY(!Error::set(&out, e));
        QCOMPARE(out, e);
    }

    void serialQueueSyncFromInsideRunsInline() {
        SerialQueue queue(QStringLiteral("test"));
        int depth = 0;
        // The inner sync is called from the queue's own work, where waiting for a turn would
        // deadlock, so it has to run inline before the outer one returns.
        queue.sync([&] {
            QVERIFY(queue.isCurrent());
            queue.sync([&] { depth = 2; });
        });
        QCOMPARE(depth, 2);
        QVERIFY(!queue.isCurrent());
    }

    void serialQueueKeepsOrder() {
        std::vector<int> seen;
        {
            // Leaving this scope destroys the queue, which has to finish the 100 pending blocks
            // first, as seen is read right after.
            SerialQueue queue(QStringLiteral("order"));
            for (int i = 0; i < 100; ++i)
                queue.async([&seen, i] { seen.push_back(i); });
        }
        QCOMPARE(int(seen.size()), 100);
        for (int i = 0; i < 100; ++i)
            QCOMPARE(seen[i], i);
    }

    void secureBytesCompareAndClear() {
        SecureBytes a = SecureBytes::fromString(QStringLiteral("correct horse"));
        SecureBytes b = a.clone();
        QVERIFY(a.equals(b));
        QCOMPARE(a.toString(), QStringLiteral("correct horse"));
        b.clear();
        QVERIFY(b.isEmpty());
        QVERIFY(!a.equals(b));
    }
};

int runBasicsTests(int argc, char** argv) {
    TestBasics test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_basics.moc"
