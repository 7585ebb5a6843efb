#include "TestSuites.h"

#include "FakeClock.h"
#include "IdleClock.h"

#include <QtTest>

using namespace std::chrono_literals;

class TestIdleClock : public QObject {
    Q_OBJECT
private slots:
    void idleClockCountsFromLastActivity() {
        FakeClock clock(50s);
        IdleClock idle(clock);
        QCOMPARE(idle.idleTime(), 0ms);
        clock.advance(300s);
        QCOMPARE(idle.idleTime(), 300s);
        idle.noteActivity();
        QCOMPARE(idle.lastActivity(), 350s);
        clock.advance(305s);
        QCOMPARE(idle.idleTime(), 305s);
    }
};

int runIdleClockTests(int argc, char** argv) {
    TestIdleClock tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_idleclock.moc"
