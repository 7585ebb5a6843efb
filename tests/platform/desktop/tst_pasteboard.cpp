/*
 * Checks that pasteboards are shared by name within the process until released, and that several
 * threads can use one at once. Contents are set as type and data pairs, and the change count tells
 * whether a call changed anything. The cases look boards up by name again and compare the result
 * with the one already held.
 */
#include "TestSuites.h"

#include "platform/desktop/NamedPasteboard.h"

#include <QtTest>

#include <thread>
#include <vector>

class TestNamedPasteboard : public QObject {
    Q_OBJECT
private slots:
    void sameNameSameContentsUntilReleased() {
        const auto board = NamedPasteboard::withName(QStringLiteral("test.one"));
        QCOMPARE(NamedPasteboard::withName(QStringLiteral("test.one")), board);
        QVERIFY(NamedPasteboard::withName(QStringLiteral("test.other")) != board);

        board->setContents({{QStringLiteral("application/x-entries"), QByteArray("secret entry")}});
        // One matching type in the list is enough, even when it isn't the first; the next check
        // has no match at all.
        QVERIFY(board->canReadType({QStringLiteral("text/plain"), QStringLiteral("application/x-entries")}));
        QVERIFY(!board->canReadType({QStringLiteral("text/plain")}));
        QCOMPARE(
            NamedPasteboard::withName(QStringLiteral("test.one"))->dataForType(QStringLiteral("application/x-entries")),
            QByteArray("secret entry"));

        // A value read before the clear keeps its own copy; the pasteboard itself is empty.
        const QByteArray taken = board->dataForType(QStringLiteral("application/x-entries"));
        const int before = board->changeCount();
        board->clearContents();
        QCOMPARE(board->changeCount(), before + 1);
        QVERIFY(board->types().isEmpty());
        QCOMPARE(taken, QByteArray("secret entry"));
        board->clearContents(); // nothing left: no change
        QCOMPARE(board->changeCount(), before + 1);

        // Contents are put back before the release, so that finding the fresh board empty shows it
        // is a new one and not the old one already cleared.
        board->setContents({{QStringLiteral("text/plain"), QByteArray("x")}});
        board->releaseGlobally();
        const auto fresh = NamedPasteboard::withName(QStringLiteral("test.one"));
        QVERIFY(fresh != board);
        QVERIFY(fresh->types().isEmpty());
        // Releasing the old board a second time must not remove the new board now registered under
        // the same name, so the look-up still returns fresh.
        board->releaseGlobally(); // the old one no longer owns the name
        QCOMPARE(NamedPasteboard::withName(QStringLiteral("test.one")), fresh);
    }

    void threadsWriteAndClearTogether() {
        const auto board = NamedPasteboard::withName(QStringLiteral("test.threads"));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // t is captured by value because the loop changes it while the threads run. The
            // threads write separate ranges: 0 to 499, 1000 to 1499, and so on.
            threads.emplace_back([board, t] {
                for (int i = 0; i < 500; ++i) {
                    board->setContents({{QStringLiteral("text/plain"), QByteArray::number(t * 1000 + i)}});
                    // The result is not compared, since another thread may have replaced or
                    // cleared the contents since the line above.
                    board->dataForType(QStringLiteral("text/plain"));
                    if (i % 7 == 0)
                        board->clearContents();
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        // The four threads make 2000 setContents calls. Clears add to the count only when they
        // find something to remove, which depends on timing, so just the lower limit is fixed.
        QVERIFY(board->changeCount() >= 4 * 500);
    }
};

int runPasteboardTests(int argc, char** argv) {
    TestNamedPasteboard tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_pasteboard.moc"
