/*
 * Checks that idle time runs from the last noted activity and that time spent suspended is part of
 * it. The first case uses a fake clock moved by hand; the second starts a separate probe program
 * inside a time namespace, since the clock offset has to be in place before the process reads it.
 */
#include "TestSuites.h"

#include "support/FakeClock.h"
#include "platform/desktop/IdleClock.h"

#include <QProcess>
#include <QStandardPaths>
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

    // Time asleep counts as idle: the system's idle clock runs on the boot clock. A time
    // namespace whose boot clock is a day ahead of its monotonic clock stands for a day
    // spent suspended.
    void idleClockCountsSuspendedTime() {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            QSKIP("unshare is not installed");
        QProcess probe;
        probe.start(unshare, {QStringLiteral("--time"), QStringLiteral("--boottime"), QStringLiteral("86400"),
                              QStringLiteral(KEYLOFT_IDLECLOCK_PROBE)});
        QVERIFY(probe.waitForFinished(10000));
        // unshare also exits with an error where the kernel or the user's rights don't allow a
        // time namespace, so a failed run skips the case instead of failing it.
        if (probe.exitCode() != 0)
            QSKIP(qPrintable(
                QStringLiteral("no time namespace here: %1").arg(QString::fromUtf8(probe.readAllStandardError()))));
        // The probe prints the steady clock's reading first and the idle clock's last activity
        // second, both in milliseconds.
        const QList<QByteArray> readings = probe.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(readings.size(), 2);
        const qint64 monotonic = readings.at(0).toLongLong();
        const qint64 lastActivity = readings.at(1).toLongLong();
        // The offset is 86400 s, or 86,400,000 ms; asking for more than 86,000,000 leaves 400 s of
        // slack for the readings not being taken at one instant.
        QVERIFY2(lastActivity - monotonic > 86000 * 1000,
                 qPrintable(QStringLiteral("monotonic %1, idle clock %2").arg(monotonic).arg(lastActivity)));
    }
};

int runIdleClockTests(int argc, char** argv) {
    TestIdleClock tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_idleclock.moc"
