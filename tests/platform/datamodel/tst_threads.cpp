// Records are watched, and watched records change, only on their own thread: where the check
// is compiled in, breaking that stops the program, while the hand-over use of an unwatched
// record from another thread stays allowed. Each case runs in a child process.

#include "support/TestMain.h"
#include "platform/datamodel/DMCategory.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <thread>

namespace {
const char* const ChildCaseVariable = "KEYLOFT_RECORD_THREAD_CASE";
}

class TestRecordThreads : public QObject {
    Q_OBJECT
private slots:
    void offThreadUse_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("stops");
        QTest::newRow("watched from another thread") << QStringLiteral("watch") << true;
        QTest::newRow("watched record renamed on another thread") << QStringLiteral("renameWatched") << true;
        QTest::newRow("handed-over record renamed on another thread") << QStringLiteral("renameUnwatched") << false;
    }
    void offThreadUse() {
        if (!DataModel::checksOwningThread())
            QSKIP("the owning-thread check is compiled out of this build");
        QFETCH(QString, action);
        QFETCH(bool, stops);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildCaseVariable), action);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("childCase")});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray output = child.readAll();
        const bool stopped = child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0;
        QVERIFY2(stopped == stops, output.constData());
        QCOMPARE(output.contains("used off its own thread"), stops);
    }

    // The body of one case of offThreadUse, in the child process only.
    void childCase() {
        const QString action = qEnvironmentVariable(ChildCaseVariable);
        if (action.isEmpty())
            QSKIP("runs as the child process of offThreadUse");
        DMCategory category;
        if (action == QLatin1String("renameWatched"))
            category.watchChanges();
        std::thread worker([&category, &action] {
            if (action == QLatin1String("watch"))
                category.watchChanges();
            else
                category.setName(QStringLiteral("Renamed elsewhere"));
        });
        worker.join();
        if (category.isWatched())
            category.unwatchChanges();
    }
};

KEYLOFT_TEST_GUILESS_MAIN(TestRecordThreads)
#include "tst_threads.moc"
