/*
 * Tests how the application launches, how a second instance hands its arguments to the first, and
 * which modes the written files get. Most launch tests prepare files or settings, call launch(),
 * and then compare the delegate's state, its launch log, the recorded desktop requests and the
 * disk. init() gives each test an empty application support folder and a cleared record. One test
 * runs the real binary as separate processes instead, and the channel tests use SingleInstance
 * directly.
 */
#include "support/TestFiles.h"
#include "support/FakeAppServices.h"
#include "support/TestMain.h"
#include "app/AppDelegate.h"
#include "mainwindow/EditWindowController.h"
#include "util/KeyloftPaths.h"
#include "document/OLDocument.h"
#include "document/OLDocumentPackage.h"
#include "quickaccess/OLHotKeyPanelController.h"
#include "export/OLImageExportOperation.h"
#include "import/structured/OLOnePuxImportOperation.h"
#include "platform/foundation/PropertyList.h"
#include "app/SingleInstance.h"
#include "platform/foundation/UserDefaults.h"

#include <QStandardPaths>
#include <QLocalSocket>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Records what the delegate asks of the desktop, across launches; errors apart from alerts.
using Record = FakeAppServices::Record;

// Errors go to their own list, so a test can count alerts and errors separately.
std::unique_ptr<FakeAppServices> recordingServices(Record& record) {
    auto services = std::make_unique<FakeAppServices>(record);
    services->errorsNoted = FakeAppServices::ErrorsNoted::Apart;
    return services;
}

using TestFiles::writeFile;

// Writes the smallest package the application opens: a folder whose Properties file holds the
// document name. A failed QVERIFY returns from this helper only; the calling test is marked as
// failed but runs on.
void writePackage(const QString& path, const QString& name) {
    QVERIFY(QDir().mkpath(path));
    QVERIFY(PropertyList::writeFile(path + QStringLiteral("/Properties"), QVariantMap{{"DocumentName", name}}));
}

// Settings that init() removes before each test. A test that stores a value under another key has
// to remove it itself, as the owner-only test does with its probe key.
const QStringList TouchedKeys{"OLSetupVersionKey",
                              "OLKeyloftCloudUpgradePromptKey",
                              "OLTouchIDAutoPromptKey",
                              "OLFirstLaunchDateKey",
                              "OLBackupPathPreferenceKey",
                              "OLSessionHaltingErrorKey",
                              "OLTouchIDKeychainGroupNameKey",
                              "OLSidewickAgentHotKeyPreferenceKey"};
} // namespace

class TestApp : public QObject {
    Q_OBJECT
private:
    // The tests read this after the delegate has taken its services, so it must outlive the
    // delegate. Members are destroyed in reverse order, which is why it is declared first.
    Record m_record;
    std::unique_ptr<AppDelegate> m_delegate;

    // Runs a whole launch the way the application does. The record is not cleared here, so counts
    // add up when one test launches twice.
    AppDelegate& launch() {
        // Ends the previous launch first; the assignment alone would build the new delegate while
        // the old one was still alive.
        m_delegate.reset();
        m_delegate = std::make_unique<AppDelegate>(recordingServices(m_record));
        m_delegate->applicationWillFinishLaunching();
        m_delegate->applicationDidFinishLaunching();
        return *m_delegate;
    }

    QString package() const { return KeyloftPaths::databaseFolder() + QStringLiteral("/keyloft.orlith"); }

private slots:
    void initTestCase() {
        // The application's own binary, run by these tests, shares the folders of the home:
        // both use the desktop's paths, not Qt's test-mode ones.
        QStandardPaths::setTestModeEnabled(false);
        // init() deletes the application support folder recursively, so the paths must be shown to
        // lie in the test home first. If this check fails, Qt Test runs none of the tests.
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).contains("keyloft-test"));
        AppDelegate::setupDefaults();
    }

    // Runs before every test and every data row. The delegate goes first, so that no open document
    // remains when its folder is deleted.
    void init() {
        m_delegate.reset();
        m_record.clear();
        QDir(KeyloftPaths::applicationSupportDirectory()).removeRecursively();
        for (const QString& key : TouchedKeys)
            UserDefaults::standard().removeObject(key);
    }

    // Runs after a failed test as well, so no delegate is left over from a check that returned
    // early.
    void cleanup() { m_delegate.reset(); }

    // Launches twice on the same disk: the first launch has to create the package, and the second
    // has to open it without changing it.
    void firstLaunchCreatesThePackageAndTheSecondOpensIt() {
        AppDelegate& first = launch();
        QVERIFY(first.isLocked());
        QCOMPARE(first.documentsURL(), KeyloftPaths::databaseFolder());
        QVERIFY(first.launchLog().contains("createdDatabaseFolder"));
        QVERIFY(first.launchLog().contains("createdDocument"));
        // Creating the document writes no database yet; the window therefore shows the set-up
        // view.
        QCOMPARE(QDir(package()).entryList(QDir::Files), QStringList{"Properties"});
        QCOMPARE(PropertyList::readFile(package() + "/Properties").toMap().value("DocumentName").toString(),
                 QStringLiteral("keyloft.orlith"));
        QVERIFY(first.editWindow()->isVisible());
        QCOMPARE(first.editWindowController()->currentScreen(), EditWindowController::Screen::Setup);
        UserDefaults& defaults = UserDefaults::standard();
        QVERIFY(defaults.hasStoredValue("OLSetupVersionKey"));
        QCOMPARE(defaults.boolForKey("OLKeyloftCloudUpgradePromptKey"), true);
        // A missing key would also read as false, so the test first makes sure that a value was
        // really stored.
        QVERIFY(defaults.hasStoredValue("OLTouchIDAutoPromptKey"));
        QCOMPARE(defaults.boolForKey("OLTouchIDAutoPromptKey"), false);
        QVERIFY(first.document()->hasUndoManager() == false);

        bool completed = false;
        first.launchDefaultDocument(true, [&] { completed = true; });
        QVERIFY(completed); // the package exists now: an open, which completes
        // The lambda closes the file before the second launch; the bytes are kept for the
        // comparison below.
        const QByteArray properties = [&] {
            QFile f(package() + "/Properties");
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();

        AppDelegate& second = launch();
        QVERIFY(!second.launchLog().contains("createdDocument"));
        QVERIFY(second.launchLog().contains("openedDocument"));
        QCOMPARE(second.document()->fileURL(), QUrl::fromLocalFile(package()));
        QFile f(package() + "/Properties");
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Opening must not rewrite Properties, not even with equivalent content in another order.
        QCOMPARE(f.readAll(), properties);
        QVERIFY(second.editWindow()->isVisible());
        // The record covers both launches, so neither of them may have reported an error.
        QVERIFY(m_record.errors.isEmpty());
        QCOMPARE(m_record.terminations.load(), 0);
    }

    // Lays out what an import and an export leave when they are killed midway. The launch has to
    // remove them with their nested contents.
    void launchRemovesWhatKilledImportsAndExportsLeft() {
        const QString unpacked = OLOnePuxImportOperation::unpackingFolderPath() + QStringLiteral("/OLD/files");
        const QString staged = OLImageExportOperation::stagingParentPath() + QStringLiteral("/Keyloft Images-x1y2z3");
        QVERIFY(QDir().mkpath(unpacked));
        QVERIFY(QDir().mkpath(staged + QStringLiteral("/Keyloft Images/Bank")));
        launch();
        QVERIFY(!QFileInfo::exists(OLOnePuxImportOperation::unpackingFolderPath()));
        // Only the staged folder has to go; nothing is required of its parent.
        QVERIFY(!QFileInfo::exists(staged));
    }

    // Calls the launch steps directly, to pass its own completion and a false display argument.
    // The folder exists but holds no package, so a document is created, and unlike an open this
    // does not run the completion.
    void newDocumentDoesNotCallTheCompletion() {
        QDir().mkpath(KeyloftPaths::databaseFolder());
        AppDelegate delegate(recordingServices(m_record));
        // Settles the documents folder, which the launch of the default document builds on.
        QVERIFY(delegate.setupDocumentsDirectory());
        bool completed = false;
        delegate.launchDefaultDocument(false, [&] { completed = true; });
        QVERIFY(!completed);
        QVERIFY(delegate.editWindow()->isVisible()); // shown whatever the display argument says
    }

    void olderFolderMovesIntoTheGroupContainer() {
        writePackage(KeyloftPaths::legacyDatabaseFolder() + "/keyloft.orlith", "Moved");
        // The content is not a real database. Nothing is unlocked here; the file only has to be
        // present for the Unlock screen to be chosen over Setup.
        writeFile(KeyloftPaths::legacyDatabaseFolder() + "/keyloft.orlith/orlith.db", "sealed");
        AppDelegate& delegate = launch();
        QVERIFY(delegate.launchLog().contains("movedDatabaseFolder"));
        QVERIFY(!QFileInfo::exists(KeyloftPaths::legacyDatabaseFolder()));
        QCOMPARE(delegate.document()->name(), QStringLiteral("Moved"));
        QVERIFY(QFileInfo::exists(package() + "/orlith.db"));
        QCOMPARE(delegate.editWindowController()->currentScreen(), EditWindowController::Screen::Unlock);
    }

    // When the move fails, the launch goes on with the package in its old place: one alert, no
    // termination.
    void failedMoveKeepsTheOlderFolderAndWarnsOnce() {
        writePackage(KeyloftPaths::legacyDatabaseFolder() + "/keyloft.orlith", "Old place");
        // A plain file at this path keeps the folder from being created, which makes the move
        // fail.
        writeFile(KeyloftPaths::groupContainerDirectory(), "a file where the container should be");
        AppDelegate& delegate = launch();
        QCOMPARE(delegate.documentsURL(), KeyloftPaths::legacyDatabaseFolder());
        QCOMPARE(m_record.alerts.size(), 1);
        QVERIFY(m_record.alerts.first().startsWith(
            "Upgrade Error: Unable to move the database file to application group container: "));
        QCOMPARE(delegate.document()->name(), QStringLiteral("Old place"));
        QCOMPARE(m_record.terminations.load(), 0);
    }

    // The same obstacle as in the failed move, but with no older package written to fall back on,
    // so the launch has to end.
    void folderThatCannotBeMadeEndsTheLaunch() {
        writeFile(KeyloftPaths::groupContainerDirectory(), "a file where the container should be");
        AppDelegate& delegate = launch();
        QCOMPARE(m_record.alerts.size(), 1);
        QVERIFY(m_record.alerts.first().startsWith("Unable to create database directory: Attempt to create path "));
        // Termination is only recorded by the fake services, so launch() returns and its outcome
        // can be examined.
        QCOMPARE(m_record.terminations.load(), 1);
        QVERIFY(!delegate.document());
    }

    // A package under the older file name is renamed in place, and its database has to arrive with
    // the same bytes. Creating a new document beside it would hide the user's data.
    void legacyPackageNameIsRenamedAndOpened() {
        const QString legacy = KeyloftPaths::databaseFolder() + "/" + OLDocumentPackage::legacyFileName();
        writePackage(legacy, "Legacy");
        writeFile(legacy + "/orlith.db", "sealed");
        AppDelegate& delegate = launch();
        QVERIFY(delegate.launchLog().contains("renamedLegacyPackage"));
        QVERIFY(!delegate.launchLog().contains("createdDocument"));
        QVERIFY(!QFileInfo::exists(legacy));
        QCOMPARE(delegate.document()->name(), QStringLiteral("Legacy"));
        QFile db(package() + "/orlith.db");
        QVERIFY(db.open(QIODevice::ReadOnly));
        QCOMPARE(db.readAll(), QByteArray("sealed"));
    }

    // Three kinds of unusable package, all with the same expected outcome.
    void badPackageEndsTheLaunchAndIsLeftAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain file") << "file";
        QTest::newRow("no Properties") << "empty";
        QTest::newRow("malformed Properties") << "malformed";
    }

    // The launch must report one error and end without repairing, replacing or adding anything, so
    // that whatever is in the package can still be recovered.
    void badPackageEndsTheLaunchAndIsLeftAlone() {
        QFETCH(QString, kind);
        // The path whose modification time is watched: the package itself when it is a plain file,
        // otherwise the Properties file inside it.
        QString inspected = package();
        if (kind == "file") {
            writeFile(package(), "not a folder");
        } else {
            QVERIFY(QDir().mkpath(package()));
            inspected = package() + "/Properties";
            if (kind == "malformed")
                writeFile(inspected, "<plist><dict><key>");
        }
        // In the row without Properties this time is invalid, and it stays equal only if the
        // launch creates no such file.
        const QDateTime before = QFileInfo(inspected).lastModified();
        // For a plain file the list is empty before and after; for a folder it shows any file
        // added or removed.
        const QStringList entries = QDir(package()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        AppDelegate& delegate = launch();
        QCOMPARE(m_record.errors.size(), 1);
        QCOMPARE(m_record.errors.first().code(), 1);
        QCOMPARE(m_record.terminations.load(), 1);
        QVERIFY(!delegate.document());
        QVERIFY(!delegate.launchLog().contains("createdDocument"));
        QCOMPARE(QFileInfo(inspected).lastModified(), before);
        QCOMPARE(QDir(package()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), entries);
    }

    // init() has removed both keys, so the first reads return the registered defaults. The later
    // reads must return what was stored, even after the defaults are registered again.
    void registeredDefaultsYieldToStoredValues() {
        UserDefaults& defaults = UserDefaults::standard();
        QCOMPARE(defaults.stringForKey("OLBackupPathPreferenceKey"),
                 KeyloftPaths::applicationSupportDirectory() + "/Orlith/Backups");
        const QVariantMap hotKey = defaults.dictionaryForKey("OLSidewickAgentHotKeyPreferenceKey");
        // Control+Alt+Backslash: a key a user can press here.
        QCOMPARE(hotKey.value("keyCode").toInt(), int(Qt::Key_Backslash));
        QCOMPARE(hotKey.value("modifiers").toInt(), 0x1800);
        QVERIFY(defaults.registeredDefaults().contains("OLPreferenceLockWithScreenKey")); // from the resource

        defaults.setString("OLBackupPathPreferenceKey", "/elsewhere");
        // Both numbers differ from the defaults, so a default that wrongly won would show.
        defaults.setValue("OLSidewickAgentHotKeyPreferenceKey", QVariantMap{{"keyCode", 3}, {"modifiers", 256}});
        AppDelegate::setupDefaults();
        QCOMPARE(defaults.stringForKey("OLBackupPathPreferenceKey"), QStringLiteral("/elsewhere"));
        QCOMPARE(defaults.dictionaryForKey("OLSidewickAgentHotKeyPreferenceKey").value("keyCode").toInt(), 3);
    }

    // The launch counts as the agent's only when the sentinel exists and the agent is running; the
    // first two rows each lack one of the two.
    void sentinelIsConsumedAtEachLaunch_data() {
        QTest::addColumn<bool>("sentinel");
        QTest::addColumn<bool>("agentRunning");
        QTest::addColumn<bool>("byAgent");
        QTest::newRow("no sentinel, agent running") << false << true << false;
        QTest::newRow("sentinel, agent not running") << true << false << false;
        QTest::newRow("sentinel, agent running") << true << true << true;
    }

    void sentinelIsConsumedAtEachLaunch() {
        QFETCH(bool, sentinel);
        QFETCH(bool, agentRunning);
        QFETCH(bool, byAgent);
        writePackage(package(), "Existing");
        // The file is empty: its existence is the whole message.
        if (sentinel)
            writeFile(KeyloftPaths::hotKeyLaunchSentinelPath(), "");
        // Has to be set before launch(), which asks for it.
        m_record.agentRunning = agentRunning;
        AppDelegate& delegate = launch();
        // The sentinel goes even when the agent is not running; one left behind would make a later
        // launch by the user look like the agent's.
        QVERIFY(!QFileInfo::exists(KeyloftPaths::hotKeyLaunchSentinelPath()));
        QCOMPARE(delegate.applicationLaunchedAgent(), byAgent);
        QVERIFY(!delegate.launchSequenceIsRemote());
        OLDocument* document = delegate.document();
        QVERIFY(document);
        QCOMPARE(document->hotKeyPanelController()->showWindowCalled(), byAgent);
        // A launch by the agent opens the document without its window.
        QCOMPARE(document->editWindowController() != nullptr && document->editWindowController()->isWindowVisible(),
                 !byAgent);
    }

    // The program as a new user starts it: the Keyloft window on the set-up view; a second
    // launch hands its arguments over and exits.
    void newUserLaunchShowsSetupAndTakesASecondLaunch() {
        QProcess first;
        // Joins standard error to standard output, so the log line is found whichever of them
        // carries it.
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(KEYLOFT_BINARY, {});
        QVERIFY(first.waitForStarted());
        QByteArray output;
        // The macro evaluates its expression repeatedly, and each round appends the newly read
        // output. Text that arrives in two pieces is therefore still found.
        QTRY_VERIFY_WITH_TIMEOUT((output += first.readAll()).contains("Main window shows the setup view"), 15000);
        QVERIFY(QFileInfo::exists(package() + "/Properties"));

        QProcess second;
        // Two arguments, a link and a file path, which is the count the first process has to log
        // below.
        second.start(KEYLOFT_BINARY, {"keyloft://open", "/tmp/device.synckey"});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT((output += first.readAll()).contains("handed over 2 arguments"), 5000);
        // Taking over the arguments must not end the first process.
        QCOMPARE(first.state(), QProcess::Running);
        // Asks the process to quit. Had an earlier check failed, the destructor of QProcess would
        // kill it instead.
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }

    // A client that announces an enormous message must be disconnected at once, without the
    // listener waiting for the data or passing anything on.
    void localChannelRefusesOversizedMessages() {
        const QString name = QDir::temp().filePath("keyloft-test-instance");
        SingleInstance primary(name);
        QVERIFY(primary.listen());
        SingleInstance secondary(name);
        // While the first instance holds the name, a second one cannot listen on it; this is how a
        // later launch learns that it is not the first.
        QVERIFY(!secondary.listen());
        QSignalSpy received(&primary, &SingleInstance::argumentsReceived);
        QLocalSocket rogue;
        rogue.connectToServer(name);
        QVERIFY(rogue.waitForConnected(2000));
        // A message starts with its length as four big-endian bytes, so this claims 4294967295
        // bytes to come.
        rogue.write(QByteArray("\xff\xff\xff\xff", 4));
        rogue.flush();
        QTRY_COMPARE(rogue.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.size(), 0);
    }

    // Both ends compare the user id of the other process with the expected one. Changing the
    // expected id stands in for a second user, which a test cannot easily provide.
    void channelRefusesProcessesOfAnotherUser() {
        const QString name = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath("peer-check.instance");
        SingleInstance primary(name);
        QVERIFY(primary.listen());
        QSignalSpy received(&primary, &SingleInstance::argumentsReceived);
        // Writes a message by hand in the channel's format: a 32-bit length, then the serialized
        // argument list. The caller takes ownership of the returned socket and must keep it until
        // the message has arrived.
        const auto handOver = [&name] {
            QByteArray payload;
            QDataStream body(&payload, QIODevice::WriteOnly);
            body << QStringList{"keyloft://x"};
            QByteArray message;
            QDataStream header(&message, QIODevice::WriteOnly);
            header << quint32(payload.size());
            auto* socket = new QLocalSocket;
            socket->connectToServer(name);
            socket->write(message + payload);
            return socket;
        };
        std::unique_ptr<QLocalSocket> ours(handOver());
        // This delivery shows that the handmade message is well formed, so the refusal below can
        // only come from the user id.
        QTRY_COMPARE(received.size(), 1);

        primary.setExpectedPeerUid(::geteuid() + 1); // as if the caller were someone else
        std::unique_ptr<QLocalSocket> theirs(handOver());
        QTRY_COMPARE(theirs->state(), QLocalSocket::UnconnectedState);
        // Still one: the refused message was not passed on.
        QCOMPARE(received.size(), 1);

        // The sending side checks the listener too.
        primary.setExpectedPeerUid(::geteuid());
        SingleInstance secondary(name);
        secondary.setExpectedPeerUid(::geteuid() + 1);
        QVERIFY(!secondary.sendToRunningInstance({"keyloft://y"}, 1000));
        // A message that was wrongly sent would arrive through the event loop, so it gets time to
        // do so before the count is compared.
        QTest::qWait(100);
        QCOMPARE(received.size(), 1);
    }

    // The channel's folder must be closed to other users. The test goes through the choices in
    // order: the runtime folder, Keyloft's cache folder, and no channel at all.
    void channelLivesOnlyInAPrivateFolder() {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QString cacheFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Keyloft";
        QCOMPARE(SingleInstance::defaultServerName(), QString::fromLocal8Bit(runtime) + "/Keyloft.instance");

        // A runtime folder others may enter, or none: Keyloft's own folder under the cache.
        const QString open = QDir::temp().filePath("keyloft-open-runtime");
        QDir().mkpath(open);
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 0755) == 0);
        // The first candidate has mode 0755 and the second is an empty variable; both have to lead
        // to the cache folder.
        for (const QByteArray& candidate : {QFile::encodeName(open), QByteArray()}) {
            qputenv("XDG_RUNTIME_DIR", candidate);
            QCOMPARE(SingleInstance::defaultServerName(), cacheFolder + "/Keyloft.instance");
            struct stat info {};
            QCOMPARE(::lstat(QFile::encodeName(cacheFolder).constData(), &info), 0);
            // The folder is created with, or brought to, owner-only access before its name is
            // returned.
            QCOMPARE(info.st_mode & 0777, mode_t(0700));
        }
        // That folder opened up (or replaced by a link): no channel at all.
        QVERIFY(::chmod(QFile::encodeName(cacheFolder).constData(), 0711) == 0);
        // Mode 0711 lets others only pass through the folder, and even that is enough to give up
        // the channel.
        QVERIFY(SingleInstance::defaultServerName().isEmpty());
        // The real folder has to go before a link can take its name.
        QVERIFY(QDir(cacheFolder).removeRecursively());
        QVERIFY(QFile::link(open, cacheFolder));
        QVERIFY(SingleInstance::defaultServerName().isEmpty());
        // An empty name means no channel, so listening on it must fail.
        QVERIFY(!SingleInstance(QString()).listen());
        // Removes the link, not the folder it points to.
        QFile::remove(cacheFolder);
        // The environment belongs to the whole process, so the tests that follow need the original
        // value.
        qputenv("XDG_RUNTIME_DIR", runtime);
    }

    void everythingKeyloftWritesIsOwnerOnly() {
        // Starts from an ordinary session's mask, so that the 077 found later must have been set
        // by the launch.
        const mode_t before = ::umask(022);
        // What an older run left open.
        QVERIFY(QDir().mkpath(KeyloftPaths::applicationSupportDirectory()));
        ::chmod(QFile::encodeName(KeyloftPaths::applicationSupportDirectory()).constData(), 0755);
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        writeFile(config + "/QtProject.conf", "[FileDialog]\nhistory=/home/someone/secret\n");
        ::chmod(QFile::encodeName(config + "/QtProject.conf").constData(), 0644);

        AppDelegate& delegate = launch();
        // Storing and synchronizing a value makes sure a settings file is written during this run
        // and can be checked.
        UserDefaults::standard().setString("OLOwnerOnlyProbeKey", "x");
        UserDefaults::standard().synchronize();
        QVERIFY(QDir().mkpath(KeyloftPaths::backupsFolder()));
        QVERIFY(delegate.document());
        // The mask can only be read by setting one, so this call fetches the launch's mask and
        // restores the earlier one together.
        const mode_t during = ::umask(before);
        QCOMPARE(during, mode_t(077));

        QStringList checked;
        // A failed check returns from the lambda only, so the remaining paths are still examined
        // and reported.
        const auto check = [&checked](const QString& path) {
            struct stat info {};
            QVERIFY2(::lstat(QFile::encodeName(path).constData(), &info) == 0, qPrintable(path));
            const mode_t wanted = S_ISDIR(info.st_mode) ? 0700 : 0600;
            QVERIFY2((info.st_mode & 0777) == wanted,
                     qPrintable(QString("%1 %2").arg(path).arg(info.st_mode & 0777, 0, 8)));
            checked << QFileInfo(path).fileName();
        };
        // Covers both places the application writes to; each root is checked separately because
        // the iterator lists only what lies below it.
        for (const QString& root : {KeyloftPaths::applicationSupportDirectory(), config + "/Keyloft"}) {
            check(root);
            QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext())
                check(it.next());
        }
        check(config + "/QtProject.conf");
        // Makes sure the walk met these items; over missing or empty folders it would have passed
        // without checking anything.
        for (const char* name : {"Keyloft", "Group", "Orlith", "keyloft.orlith", "Backups", "Properties",
                                 "Keyloft.conf", "QtProject.conf"})
            QVERIFY2(checked.contains(name), name);
        UserDefaults::standard().removeObject("OLOwnerOnlyProbeKey");
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
KEYLOFT_TEST_MAIN(TestApp)
#include "tst_app.moc"
