// Requests from outside, the opt-in statistics and the updater, through the application delegate.
#include "support/FakeAppServices.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"
#include "app/AppDelegate.h"
#include "support/FakeCloudService.h"
#include "sync/account/KFAccountTabViewController.h"
#include "sync/account/KFAccountWindowController.h"
#include "platform/corekeyloft/MVSession.h"
#include "support/ScriptedPrompts.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/URLOpener.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/corekeyloft/MVSessionSyncKeyCryptInfo.h"
#include "synckey/handover/OLBackupSyncKeyLandingViewController.h"
#include "synckey/OLBackupSyncKeyReminder.h"
#include "synckey/OLBackupSyncKeyWindowController.h"
#include "synckey/OLOnBoardAnotherDeviceWindowController.h"
#include "synckey/handover/OLQRGenerator.h"
#include "synckey/OLSyncKeyCoordinators.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/desktop/DesktopNotification.h"
#include "mainwindow/EditWindowController.h"
#include "support/FakeDesktopNotifier.h"
#include "util/KeyloftPaths.h"
#include "support/LoopbackHttpServer.h"
#include "info/OLPostLoginPromptChain.h"
#include "info/OLReleaseNotesWindowController.h"
#include "platform/corekeyloft/CloudServerConfiguration.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVNetworkPolicy.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionEngine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/corekeyloft/MVReleaseFeed.h"
#include "platform/corekeyloft/MVStatisticsDelivery.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "document/OLDocument.h"
#include "synckey/OLOnBoardThisDeviceWindowController.h"
#include "app/OLUpdater.h"
#include "app/OLUpdaterDelegate.h"
#include "platform/foundation/UserDefaults.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QJsonDocument>
#include <QMessageBox>
#include <QJsonObject>
#include <QtTest>

#include <sys/stat.h>

namespace {
// A database of its own with a stored sync key, the shared session's while it lives.
struct KeyedDatabase {
    // Builds the layers from the bottom up: database file, session manager on top of it, meta
    // database opened with the same password, key stored, and only then the manager handed to the
    // shared session. A step that fails ends the program through qFatal, because a constructor
    // cannot use the QVERIFY macros to stop the test.
    explicit KeyedDatabase(const QString& dir, const QByteArray& key = MVSessionManager::generateSyncKey())
        : database(dir + QStringLiteral("/Keyloft.db")) {
        // A low iteration count keeps the password derivation quick; it is set before the password
        // is first used.
        database.setKdfIterations(1000);
        if (!database.createKeyloftDatabaseWithPassword(QStringLiteral("pw")))
            qFatal("cannot create the database");
        manager = std::make_shared<MVSessionManager>(&database, &MVSession::sharedSession());
        if (!manager->openMetaDb(QStringLiteral("pw")) || !manager->setSyncKey(key))
            qFatal("cannot store the sync key");
        MVSession::sharedSession().sessionClient().setSessionManager(manager);
    }
    // Undoes the constructor from the top down. The shared session outlives this object, so it
    // lets go of the manager first; the manager works on the database by pointer, so it is closed
    // and dropped before the database is closed.
    ~KeyedDatabase() {
        MVSession::sharedSession().sessionClient().setSessionManager(nullptr);
        manager->closeMetaDb();
        manager.reset();
        database.reallyCloseDatabase();
    }
    // Declared before the manager, which is given this member's address.
    SealbaseManager database;
    std::shared_ptr<MVSessionManager> manager;
};

using Record = FakeAppServices::Record;

// Messages since the last clear, oldest first. Tests that look at a fixed index clear it right
// before the call they examine.
QStringList g_log;
// Keeps the text alone; severity and source position are dropped, so tests cannot tell a warning
// from a debug message.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_log << message;
}

const QString StatisticsKey = QStringLiteral("OLAnonymousStatisticsPreference");
const QString GUIDKey = QStringLiteral("OLAnonymousStatisticsGUIDKey");
const QString CollectionKey = QStringLiteral("MVAnonymousStatisticsCollectionURLKey");

// Worked out at each call instead of being a constant, so the path is asked for after
// initTestCase() has switched the standard paths to test mode and not during static
// initialisation.
QString queuePath() {
    return KeyloftPaths::applicationSupportDirectory() + QStringLiteral("/StatisticsQueue.json");
}

// Builds an update feed with one item per pair, in the order given. For "1.2.0" the short version
// string is 1.2.0 and sparkle:version is 1.2.000, the same text with two zeros appended. Values go
// in unescaped, so callers must pass text that is valid inside XML.
QByteArray feed(const QList<QPair<QString, QString>>& versionsAndLinks) {
    QByteArray xml = "<?xml version=\"1.0\"?><rss version=\"2.0\" "
                     "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>";
    for (const auto& [version, link] : versionsAndLinks) {
        xml += "<item><title>Keyloft " + version.toUtf8() + "</title><sparkle:version>" + version.toUtf8() +
               "00</sparkle:version><sparkle:shortVersionString>" + version.toUtf8() + "</sparkle:shortVersionString>";
        // An empty link leaves the element out altogether, which is how a row describes a release
        // without a page.
        if (!link.isEmpty())
            xml += "<link>" + link.toUtf8() + "</link>";
        xml += "<enclosure url=\"https://downloads.example.org/Keyloft-" + version.toUtf8() + ".tar.gz\"/></item>";
    }
    return xml + "</channel></rss>";
}
} // namespace

class TestRequests : public QObject {
    Q_OBJECT
private:
    // The record and the notifier are declared before the delegate because its services refer to
    // both. Members are destroyed in reverse order, so the delegate goes first.
    Record m_record;
    FakeDesktopNotifier m_notifier;
    std::unique_ptr<AppDelegate> m_delegate;

    // Starts a fresh application in the locked state and runs the two launch steps in their real
    // order. Whatever the launch reads, such as preferences or the server override file, has to be
    // in place before this call.
    AppDelegate& launch() {
        // Without this reset the assignment below would build the new delegate while the old one
        // still lives, and two would share the session, the defaults and the queue file for a
        // moment.
        m_delegate.reset();
        auto services = std::make_unique<FakeAppServices>(m_record);
        // Set while the services are still owned here; the next line moves them into the delegate.
        services->notifierInUse = &m_notifier;
        m_delegate = std::make_unique<AppDelegate>(std::move(services));
        // A fixed answer keeps the results independent of the network of the machine that runs the
        // tests.
        m_delegate->setNetworkReachable([] { return true; });
        m_delegate->applicationWillFinishLaunching();
        m_delegate->applicationDidFinishLaunching();
        return *m_delegate;
    }

    // Writes a small file under the temporary folder and returns its path. The name may hold a
    // subfolder, as "bin/Keyloft" does, so the parent is created first. An existing file is
    // truncated, and the QFile closes on return, so the data is on disk before the caller uses the
    // path.
    QString writeFile(const QString& name, const QByteArray& data = "key") {
        const QString path = QDir::temp().filePath(QStringLiteral("keyloft-requests/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(data);
        return path;
    }

private slots:
    // Test mode comes first so that the defaults set up next, and the files written later, belong
    // to the test locations and not to the user's own.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        AppDelegate::setupDefaults();
        qInstallMessageHandler(captureLog);
    }

    // Puts back the state that outlives a single test: defaults, the support folder, the shared
    // sync state and the statistics sink. The delegate goes first, so that no live application
    // reacts to its files and settings being removed.
    void init() {
        m_delegate.reset();
        m_record.clear();
        g_log.clear();
        QDir(KeyloftPaths::applicationSupportDirectory()).removeRecursively();
        KeyloftSyncState::sharedState().setServerConfiguration(CloudServerConfiguration());
        for (const QString& key :
             {StatisticsKey, GUIDKey, CollectionKey, QStringLiteral("OLPreferenceEnableBetaUpdatesKey"),
              QStringLiteral("OLUpdaterReleaseFeedKey"), QStringLiteral("OLUpdaterBetaFeedKey")})
            UserDefaults::standard().removeObject(key);
        // The statistics identifier is stored in the standard and the group defaults alike.
        // Clearing one alone would let an identifier from an earlier test remain.
        UserDefaults::group().removeObject(GUIDKey);
        // Tests install sinks that capture their local variables by reference. A failed check
        // returns before a test's own clean-up, so the sink is cleared here as well.
        MVStatisticsMessenger::sharedMessenger().setSink({});
    }

    // Runs after a failed test too, so an application never carries over into the next one.
    void cleanup() { m_delegate.reset(); }

    // Opening a file.

    void openFileAcceptsOnlyRegularSyncKeyFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        // The expected start of the second log message; an empty value skips that check.
        QTest::addColumn<QString>("logLine");
        QTest::newRow("sync key") << "file" << true << "Open file request for Sync Key accepted";
        QTest::newRow("other extension") << "other" << false << "";
        QTest::newRow("folder") << "folder" << false
                                << "Open file request rejected, invalid file type: NSFileTypeDirectory";
        QTest::newRow("missing") << "missing" << false
                                 << "Open file request rejected, error requesting file attributes: ";
        QTest::newRow("link") << "link" << false
                              << "Open file request rejected, invalid file type: NSFileTypeSymbolicLink";
    }

    // Each kind changes only what the path points at, so the answer depends on the file's type and
    // extension. A refused file leaves no pending request and shows no alert.
    void openFileAcceptsOnlyRegularSyncKeyFiles() {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        QFETCH(QString, logLine);
        AppDelegate& delegate = launch();
        // Written for each row, since the link row needs a real key file as its target.
        QString path = writeFile(QStringLiteral("Backup.synckey"));
        if (kind == "other") {
            path = writeFile(QStringLiteral("Backup.txt"));
        } else if (kind == "folder") {
            path = QDir::temp().filePath(QStringLiteral("keyloft-requests/Folder.synckey"));
            QDir().mkpath(path);
        } else if (kind == "missing") {
            path = QDir::temp().filePath(QStringLiteral("keyloft-requests/Gone.synckey"));
        } else if (kind == "link") {
            // The target is the good key file from above, so a refusal can only come from the link
            // itself.
            const QString target = path;
            path = QDir::temp().filePath(QStringLiteral("keyloft-requests/Link.synckey"));
            // QFile::link does not replace an existing file, so a link left by an earlier run has
            // to go first.
            QFile::remove(path);
            QVERIFY(QFile::link(target, path));
        }
        // The launch may log messages of its own; after this, index 0 is the request and index 1
        // its outcome.
        g_log.clear();
        QCOMPARE(delegate.applicationOpenFile(path), accepted);
        QCOMPARE(g_log.value(0), QStringLiteral("Received open file request: %1").arg(path));
        if (!logLine.isEmpty())
            QVERIFY2(g_log.value(1).startsWith(logLine), qPrintable(g_log.join('\n')));
        QCOMPARE(delegate.hasOpenFileRequest(), accepted); // locked: the request waits
        QVERIFY(m_record.alerts.isEmpty());
    }

    // Takes the same request down both paths. While locked, the file is accepted but only
    // remembered until respondToOpenFileRequest() runs. When unlocked, applicationOpenFile() opens
    // the import window itself and nothing stays pending.
    void openFileRequestIsAnsweredAtOnceWhenUnlockedAndAfterTheUnlockOtherwise() {
        AppDelegate& delegate = launch();
        const QString path = writeFile(QStringLiteral("Waits.synckey"));
        // True means the request was taken, not that a window has opened, as the next line shows.
        QVERIFY(delegate.applicationOpenFile(path));
        QVERIFY(!delegate.fileImportWindowController());
        delegate.respondToOpenFileRequest(); // what the unlock does
        QVERIFY(!delegate.hasOpenFileRequest());
        OLOnBoardThisDeviceWindowController* controller = delegate.fileImportWindowController();
        QVERIFY(controller);
        QCOMPARE(controller->windowDisplayMode(), int(OLOnBoardThisDeviceWindowController::ImportFile));
        QCOMPARE(controller->importFileURL(), QUrl::fromLocalFile(path));
        QVERIFY(!controller->shouldSyncAfter());
        // The import wizard's file page is up, with the file.
        QVERIFY(controller->isWindowVisible());
        QCOMPARE(controller->window()->windowTitle(), QStringLiteral("Decrypt Sync Key"));
        QVERIFY(m_record.alerts.isEmpty());

        // From here the delegate counts as unlocked, so the second request needs no separate
        // respondToOpenFileRequest().
        delegate.setLocked(false);
        QVERIFY(delegate.applicationOpenFile(path));
        QVERIFY(!delegate.hasOpenFileRequest());
        QVERIFY(delegate.fileImportWindowController() != controller); // a new window for every file
        QVERIFY(delegate.fileImportWindowController()->isWindowVisible());
        delegate.fileImportWindowController()->close();
    }

    void launchArgumentsReachTheirHandlers() {
        AppDelegate& delegate = launch();
        const QString key = writeFile(QStringLiteral("Handed.synckey"));
        // Four arguments, each with its own destination: the keyloft address is kept as received,
        // the file address becomes the open file request, the https address yields the token, and
        // the ftp address ends up nowhere.
        delegate.handleLaunchArguments({QStringLiteral("keyloft://sync/start"), QUrl::fromLocalFile(key).toString(),
                                        QStringLiteral("https://cloud.example.org/magic-link/email?token=abc"),
                                        QStringLiteral("ftp://example.org/x")});
        // An exact list, so it also shows that neither the file, the https nor the ftp argument
        // was recorded here.
        QCOMPARE(delegate.receivedURLs(), QList<QUrl>{QUrl(QStringLiteral("keyloft://sync/start"))});
        QCOMPARE(delegate.openFileRequestURL(), QUrl::fromLocalFile(key));
        QCOMPARE(delegate.magicLinkToken(), QStringLiteral("abc"));
        QVERIFY(g_log.contains(QStringLiteral("Received magic-link login request!")));

        // The e-mail's link in Keyloft's own scheme; its token never reaches the log.
        g_log.clear();
        delegate.handleLaunchArguments({QStringLiteral("keyloft://magic-link/email?token=secret-token")});
        // The new token replaces "abc" from the first call.
        QCOMPARE(delegate.magicLinkToken(), QStringLiteral("secret-token"));
        // The logged address is cut before the query, which is what keeps the token out.
        QVERIFY(g_log.contains(QStringLiteral("Received URL event: keyloft://magic-link/email")));
        QVERIFY(!g_log.join('\n').contains(QStringLiteral("secret-token")));
    }

    // Cloud sign-in links.

    void signInLinks_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("url");
        // Whether the activity counts as handled, which is separate from whether a token was
        // found.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("logLine");
        const QString web = QStringLiteral("NSUserActivityTypeBrowsingWeb");
        QTest::newRow("not web") << "handoff"
                                 << "https://x.org/magic-link/email?token=t" << false << ""
                                 << "Received non-web NSUserActivity, ignoring request";
        QTest::newRow("no address") << web << "" << false << ""
                                    << "Received NSUserActivity is missing webpageURL, ignoring request";
        QTest::newRow("other path") << web << "https://x.org/reset?token=t" << false << ""
                                    << "Unrecognized path in NSUserActivity webpageURL, ingoring request";
        // The path is recognised, so the activity is handled and logged as a login request even
        // though there is no token to keep.
        QTest::newRow("no token") << web << "https://x.org/magic-link/email" << true << ""
                                  << "Received magic-link login request!";
        // With token=a followed by token=b, the kept token is b.
        QTest::newRow("last token wins") << web << "https://x.org/magic-link/email?token=a&token=b" << true << "b"
                                         << "Received magic-link login request!";
    }

    // Runs a link through both halves of the sign-in: continueUserActivity() checks the type, the
    // address and the path and stores the token, then useMagicLinkTokenToSignInToKFIfAvailable()
    // spends it on a sign-in through the account window.
    void signInLinks() {
        QFETCH(QString, type);
        QFETCH(QString, url);
        QFETCH(bool, answer);
        QFETCH(QString, token);
        QFETCH(QString, logLine);
        AppDelegate& delegate = launch();
        g_log.clear();
        QCOMPARE(delegate.continueUserActivity(type, QUrl(url)), answer);
        QCOMPARE(delegate.magicLinkToken(), token);
        // The whole message is compared, so the row's text has to match the delegate's letter for
        // letter.
        QVERIFY2(g_log.contains(logLine), qPrintable(g_log.join('\n')));
        // Kept while locked; then the account window signs in with the token alone.
        auto service = std::make_shared<FakeCloudService>();
        // The fake service must be in place before the token is used, because the sign-in is sent
        // from within that step.
        MVSession::sharedSession().sessionClient().setCloudService(service);
        // Answers whether there was a token to use. Afterwards none is left, so one link cannot
        // start two sign-ins.
        QCOMPARE(delegate.useMagicLinkTokenToSignInToKFIfAvailable(), !token.isEmpty());
        QVERIFY(delegate.magicLinkToken().isEmpty());
        if (!token.isEmpty()) {
            KFAccountWindowController* window = delegate.cloudAccountWindowController();
            QVERIFY(window && window->isWindowVisible());
            // The sign-in completes asynchronously, so the account window's success tab is waited
            // for before the sent credentials are examined.
            QTRY_COMPARE(window->accountTabViewController()->selectedTabViewItemIndex(),
                         int(KFAccountTabViewController::Success));
            const QList<KFSignInCredentials> sent = service->taken(service->signIns);
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.first().token, token);
            delegate.closeCloudAccountWindow();
        }
        // The shared session lives on after this test, so the fake service is taken out again.
        MVSession::sharedSession().sessionClient().setCloudService(nullptr);
    }

    void errorAlertAlwaysSaysSomething_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("suggestion");
        // The alert is composed as "title: detail". The title is the description or, if empty,
        // "Keyloft Cloud Error"; the detail is the reason, then the suggestion, then the contact
        // line.
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "Keyloft Cloud Error: No additional information provided, please contact "
                                    "support@keyloft.example.org";
        // Reason and suggestion are both given, and only the reason is shown.
        QTest::newRow("reason") << "Sign-in failed"
                                << "The link has expired."
                                << "Ask again."
                                << "Sign-in failed: The link has expired.";
        QTest::newRow("suggestion") << ""
                                    << ""
                                    << "Ask again."
                                    << "Keyloft Cloud Error: Ask again.";
    }

    void errorAlertAlwaysSaysSomething() {
        QFETCH(QString, description);
        QFETCH(QString, reason);
        QFETCH(QString, suggestion);
        QFETCH(QString, shown);
        AppDelegate& delegate = launch();
        Error error(QStringLiteral("KFErrorDomain"), 7, description, reason);
        // The value is set only when the row has one, so the other rows test an error without the
        // key and not one with an empty text.
        if (!suggestion.isEmpty())
            error.setUserInfoValue(QStringLiteral("NSLocalizedRecoverySuggestion"), suggestion);
        delegate.presentAlertForError(error);
        // An exact list: one error gives one alert and nothing else is shown.
        QCOMPARE(m_record.alerts, QStringList{shown});
    }

    void openKeyloftActionRaisesTheWindow() {
        AppDelegate& delegate = launch();
        delegate.editWindow()->hide();
        DesktopNotification notice{QStringLiteral("cloud-password"), QStringLiteral("Keyloft Cloud"),
                                   QStringLiteral("Your password is needed"),
                                   AppDelegate::showKeyloftActionIdentifier(), AppDelegate::showKeyloftActionLabel()};
        m_notifier.post(notice);
        // The notifier delivers this action too, hence the true, but its identifier is not the
        // delegate's own and the window stays hidden.
        QVERIFY(m_notifier.invokeAction(notice.identifier, QStringLiteral("other")));
        QVERIFY(!delegate.editWindow()->isVisible());
        // The same notice with the delegate's own identifier brings the window back.
        QVERIFY(m_notifier.invokeAction(notice.identifier, AppDelegate::showKeyloftActionIdentifier()));
        QVERIFY(delegate.editWindow()->isVisible());
        QCOMPARE(AppDelegate::showKeyloftActionLabel(), QStringLiteral("Open Keyloft"));
    }

    // A locked application cannot show the entry yet. The request still raises the window, where
    // the user can unlock, and leaves the identifier with the document for after the login.
    void editRequestWhileLockedWaitsForTheUnlock() {
        AppDelegate& delegate = launch();
        delegate.editWindow()->hide();
        delegate.editEntryWithGUID(QStringLiteral("ENTRY-1"));
        QVERIFY(delegate.editWindow()->isVisible());
        QCOMPARE(delegate.document()->editEntryAfterLogin(), QStringLiteral("ENTRY-1"));
    }

    void cloudServerOverrideFileIsUsedOnlyWhenItReads_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("customized");
        // Empty contents mean that no file is written at all, unlike the row with a broken one.
        QTest::newRow("none") << QByteArray() << "api.keyloft.example.org" << false;
        QTest::newRow("override") << QByteArray(
                                         "<plist><dict><key>KFServerHostnameKey</key><string>dev.example.org</string>"
                                         "<key>KFServerUsesPort4000Key</key><true/></dict></plist>")
                                  << "dev.example.org" << true;
        // The property list breaks off in the middle. The built-in server stays in use as if there
        // were no file, and the failure is logged.
        QTest::newRow("unreadable") << QByteArray("<plist><dict><key>") << "api.keyloft.example.org" << false;
    }

    void cloudServerOverrideFileIsUsedOnlyWhenItReads() {
        QFETCH(QByteArray, file);
        QFETCH(QString, host);
        QFETCH(bool, customized);
        // Written before launch(), because the override is read while the application starts.
        if (!file.isEmpty()) {
            QDir().mkpath(KeyloftPaths::applicationSupportDirectory());
            QFile override(KeyloftPaths::cloudServerOverridePath());
            QVERIFY(override.open(QIODevice::WriteOnly));
            override.write(file);
        }
        AppDelegate& delegate = launch();
        QCOMPARE(delegate.cloudServerSettingsCustomized(), customized);
        const CloudServerConfiguration configuration = KeyloftSyncState::sharedState().serverConfiguration();
        QCOMPARE(configuration.hostname(), host);
        // Works as a check for each row because the one row that customises the server is also the
        // one that sets the port key to true.
        QCOMPARE(configuration.usesPort4000(), customized);
        const QString logLine =
            customized ? "Keyloft Cloud server settings have been overridden with a "
                         "CloudServerConfiguration.plist file: dev.example.org"
                       : "Error occurred while attempting to load CloudServerConfiguration override file: ";
        // Without a file there is nothing to report. With one, the log must name either the new
        // host or the failure; only the start is compared, since an error's details may follow.
        if (!file.isEmpty())
            QVERIFY2(std::any_of(g_log.cbegin(), g_log.cend(), [&](const QString& l) { return l.startsWith(logLine); }),
                     qPrintable(g_log.join('\n')));
    }

    void sessionEndsWhenAsked() {
        // An engine that does no work and reports success at once, so that the session's own steps
        // can finish. The counter is atomic, so it holds whichever thread the session calls from.
        struct CountingEngine final : MVSessionEngine {
            std::atomic<int> ends{0};
            void endSession(bool, Done done) override {
                ++ends;
                done(true, {});
            }
            void detach(bool, Done done) override { done(true, {}); }
        };
        launch();
        auto engine = std::make_shared<CountingEngine>();
        MVSession& session = MVSession::sharedSession();
        session.setEngine(engine);
        session.startSession();
        // Nobody calls the session directly here; the notification alone has to lead to one
        // endSession() on the engine.
        NotificationCenter::defaultCenter().post(QStringLiteral("MVSessionShouldEndNotification"));
        QTRY_COMPARE(engine->ends.load(), 1);
        std::atomic<bool> detached{false};
        // The callback writes to a local variable, so the test must wait for it before returning.
        session.deleteAndQueueSessionAndDetach(false, [&detached](bool, const Error&) { detached = true; });
        QTRY_VERIFY(detached.load());
        // Detaches the counting engine from the shared session, which outlives the test.
        session.setEngine(nullptr);
    }

    // The prompts after an unlock reach the application's windows: a new build's release notes.
    void releaseNotesOfANewBuildOpenAfterTheUnlock() {
        AppDelegate& delegate = launch();
        delegate.setLocked(false);
        // Pretends that build 1 was the last one whose notes were seen, so the present build
        // counts as new.
        UserDefaults::standard().setInteger(QStringLiteral("OLLastHighlightBuildNumberKey"), 1);
        QVERIFY(OLPostLoginPromptChain::runShared());
        OLReleaseNotesWindowController* notes = delegate.document()->releaseNotesWindowController();
        QTRY_VERIFY(notes->isWindowVisible());
        QCOMPARE(notes->window()->windowTitle(), OLReleaseNotesWindowController::windowTitle());
        // The stored number has moved from 1 to the present build, and that is what keeps the
        // second run below from showing the notes again.
        QCOMPARE(UserDefaults::standard().integerForKey(QStringLiteral("OLLastHighlightBuildNumberKey")),
                 OLPostLoginPromptChain::currentBuildNumber());
        notes->close();
        // Once shown, not again for this build.
        QVERIFY(!OLPostLoginPromptChain::runShared());
        // Gives a window opened from the event loop time to appear, so that the check for its
        // absence means something.
        QTest::qWait(10);
        QVERIFY(!notes->isWindowVisible());
        UserDefaults::standard().removeObject(QStringLiteral("OLLastHighlightBuildNumberKey"));
    }

    // Delete Sync Key asks first; Cancel and Learn More keep the key, Delete removes it with
    // the reminder.
    void deleteSyncKeyAsksThenDeletesKeyAndReminder() {
        AppDelegate& delegate = launch();
        delegate.setLocked(false);
        // The folder is declared before the database, so the database is closed before its folder
        // is deleted.
        QTemporaryDir dir;
        KeyedDatabase keyed(dir.path());
        const auto& manager = keyed.manager;
        // A reminder has to exist beforehand, otherwise its absence after the deletion would prove
        // nothing.
        OLBackupSyncKeyReminder::setupReminder();
        QStringList posted;
        MVStatisticsMessenger::sharedMessenger().setSink([&](const QString& name, int) { posted << name; });

        // The answers are button positions, used up in this order, one for each question asked.
        ScriptedPrompts alerts({2, 1, 0}); // Cancel, Learn More, Delete Sync Key
        Prompts::install(&alerts);
        RecordingURLOpener opener;
        MVBundledURLHandler::sharedHandler().setOpener(&opener);
        // Round one answers Cancel and round two Learn More. The key must survive both.
        for (int i = 0; i < 2; ++i) {
            delegate.deleteSyncKey();
            // Leaves time for work put off to the event loop, so a late deletion would be caught
            // by the next check.
            QTest::qWait(20);
            QVERIFY(manager->syncKeyExists());
        }
        QCOMPARE(alerts.answeredTitles().value(0), QStringLiteral("Are you sure you want to delete your Sync Key?"));
        QVERIFY(OLBackupSyncKeyReminder::reminderDate(UserDefaults::standard()).isValid());
        // Two questions were answered but just one page was opened, the one for Learn More.
        QCOMPARE(opener.opened().size(), 1);
        QVERIFY(opener.opened().first().toString().contains(QStringLiteral("sync-key/delete")));
        // The opener is a local object; the shared handler must not keep pointing at it.
        MVBundledURLHandler::sharedHandler().setOpener(nullptr);
        delegate.deleteSyncKey();
        QTRY_VERIFY(!manager->syncKeyExists());
        QVERIFY(!OLBackupSyncKeyReminder::reminderDate(UserDefaults::standard()).isValid());
        // deleteSyncKey() ran three times and action 113 was posted three times, once per
        // question, whatever the answer.
        QCOMPARE(posted.count(MVStatisticsMessenger::nameForStatisticsAction(113)), 3);
        QCOMPARE(posted.count(MVStatisticsMessenger::nameForStatisticsAction(117)), 1);
        // Waited for, unlike the two counts above, because this report may arrive later than the
        // removal of the key.
        QTRY_COMPARE(posted.count(MVStatisticsMessenger::nameForStatisticsAction(114)), 1);
        // Takes the scripted answers out before their object goes out of scope.
        Prompts::install(nullptr);
    }

    void menuItemsWithoutTheirWindowAreDisabledWithATip() {
        AppDelegate& delegate = launch();
        delegate.setLocked(false);
        // Menu actions can be looked up only once the menu bar is installed on the main window.
        delegate.installMenuBar(delegate.editWindowController()->mainWindow());
        QVERIFY(delegate.menuAction(QStringLiteral("setupSyncKey:"))->isEnabled());
        // A command whose window is absent carries this exact text as its tip, so any other tip
        // shows that the command is wired up.
        QVERIFY(delegate.menuAction(QStringLiteral("setupSyncKey:"))->toolTip() !=
                QStringLiteral("This window comes in a later version of Keyloft."));
        QVERIFY(delegate.menuAction(QStringLiteral("showSyncInfo:"))->toolTip() !=
                QStringLiteral("This window comes in a later version of Keyloft."));
        // The cloud account window exists: its commands run.
        QVERIFY(delegate.menuAction(QStringLiteral("showKeyloftCloudSignInWindow:"))->isEnabled());
        for (const char* selector : {"showKeyloftCloudSignInWindow:", "promptForKeyloftCloudUpgrade:"})
            QVERIFY(delegate.menuAction(QString::fromLatin1(selector))->toolTip() !=
                    QStringLiteral("This window comes in a later version of Keyloft."));
        QVERIFY(delegate.menuAction(QStringLiteral("showAboutPanel:"))->isEnabled());
        QVERIFY(delegate.menuAction(QStringLiteral("showReleaseNotesWindow:"))->isEnabled());
    }

    // The cloud's items of the Sync menu: hidden while no service is configured (the cloud
    // only as the default), shown for a chosen cloud, the error's item only with an error.
    void cloudSyncMenuItemsFollowTheConfiguredService() {
        AppDelegate& delegate = launch();
        delegate.setLocked(false);
        delegate.installMenuBar(delegate.editWindowController()->mainWindow());
        UserDefaults& defaults = UserDefaults::standard();
        MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
        // The same action objects are kept throughout. Their state changes when
        // validateMenuItems() runs, so it is called after each change to the configuration.
        QAction* error = delegate.menuAction(QStringLiteral("presentAlertForHaltingError:"));
        QAction* toggle = delegate.menuAction(QStringLiteral("toggleKeyloftCloudAutoSync:"));
        QVERIFY(error && toggle);
        // Service type 0 without a stored choice is the mere default, and both items stay hidden.
        defaults.removeObject(QStringLiteral("OLSyncTypePreferenceKey"));
        configuration.setSyncServiceType(0);
        delegate.validateMenuItems();
        QVERIFY(!error->isVisible() && !toggle->isVisible());

        // The service type is 0 again; the stored choice is the difference that makes the items
        // appear.
        defaults.setString(QStringLiteral("OLSyncTypePreferenceKey"), QStringLiteral("OLSyncTypeMorvane"));
        configuration.setSyncServiceType(0);
        configuration.setHaltingError(Error(QStringLiteral("KFErrorDomain"), 3, QStringLiteral("Stopped")));
        delegate.validateMenuItems();
        QVERIFY(error->isVisible() && error->isEnabled());
        QVERIFY(toggle->isVisible() && toggle->isEnabled());
        // Read before the click, so the test checks that the value flips without assuming which
        // way it starts.
        const bool pushing = configuration.isEnabled();
        toggle->trigger();
        QCOMPARE(defaults.boolForKey(QStringLiteral("MVBackgroundSyncShouldPushKey")), !pushing);

        // A default-constructed error stands for no error and hides the item again.
        configuration.setHaltingError(Error());
        delegate.validateMenuItems();
        QVERIFY(!error->isVisible());
        // The defaults and the shared configuration outlive this test, and init() does not reset
        // these values.
        defaults.removeObject(QStringLiteral("OLSyncTypePreferenceKey"));
        defaults.removeObject(QStringLiteral("MVBackgroundSyncShouldPushKey"));
        configuration.setSyncServiceType(-1);
    }

    // With a sync key, Add a Device… shows the key as two codes that open with the master
    // password, Done closes it; the backup window starts at its landing page each time and Not
    // Now closes it with the reminder kept.
    void syncKeyHandOverWindowsOpenFromTheSyncMenu() {
        AppDelegate& delegate = launch();
        delegate.setLocked(false);
        QTemporaryDir dir;
        // Made here instead of by the helper's default, so that the key read back from the codes
        // can be compared with it.
        const QByteArray key = MVSessionManager::generateSyncKey();
        KeyedDatabase keyed(dir.path(), key);
        // The helper stores a key in the database but does not touch this flag of the shared
        // configuration, so it is set by hand before the menu is validated.
        KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(true);
        // Fewer iterations make encrypting and decrypting the handed-over key quick.
        MVSessionSyncKeyCryptInfo::setIterationsForTesting(1000);
        OLBackupSyncKeyReminder::setupReminder();
        delegate.installMenuBar(delegate.editWindowController()->mainWindow());
        delegate.validateMenuItems();
        for (const char* selector : {"addNewDevice:", "backupSyncKey:"}) {
            QAction* action = delegate.menuAction(QString::fromLatin1(selector));
            QVERIFY2(action && action->isEnabled(), selector);
            QVERIFY(action->toolTip() != QStringLiteral("This window comes in a later version of Keyloft."));
        }

        // Triggered through the menu action, so the connection from menu to window is tested along
        // with the window itself.
        delegate.menuAction(QStringLiteral("addNewDevice:"))->trigger();
        OLOnBoardAnotherDeviceWindowController* add = delegate.document()->onBoardWindowController();
        QTRY_VERIFY(add->isWindowVisible());
        QCOMPARE(add->window()->windowTitle(), QStringLiteral("Add a Device"));
        // The first page has nothing to go back to.
        QVERIFY(add->coordinator()->backButton()->isHidden());
        auto* codes = add->window()->findChild<QLabel*>(QStringLiteral("firstQrCodeImageView"));
        auto* second = add->window()->findChild<QLabel*>(QStringLiteral("secondQrCodeImageView"));
        // The window can be visible before the codes are drawn, so both images are waited for.
        QTRY_VERIFY(!codes->pixmap().isNull() && !second->pixmap().isNull());
        // Reads the codes from the very images on screen, as another device's camera would.
        // Neither half is enough alone: the two addresses are merged into one with the parameters
        // of both before the key can be decrypted.
        QStringList halves =
            OLQRReader::readQRCodes(codes->pixmap().toImage()) + OLQRReader::readQRCodes(second->pixmap().toImage());
        QCOMPARE(halves.size(), 2);
        MVSessionSyncKeyCryptInfo in = MVSessionSyncKeyCryptInfo::inputInfoFromURLString(
            MVSessionSyncKeyCryptInfo::consolidateUrlStringsIntoSingleURLStringWithMergedParams(halves));
        // The password the helper gave its database; the handed-over key is encrypted with the
        // master password.
        in.setKey(QStringLiteral("pw"));
        QVERIFY(in.decrypt());
        QCOMPARE(in.decryptedSyncKeyData(), key);
        add->window()->findChild<QAbstractButton*>(QStringLiteral("doneButton"))->click();
        QVERIFY(!add->isWindowVisible());

        // Shown twice because the first round leaves the landing page for the word list. The
        // second round then proves that the window starts over instead of resuming there.
        for (int showing = 0; showing < 2; ++showing) {
            delegate.backupSyncKeyWithAuthentication(false);
            OLBackupSyncKeyWindowController* backup = delegate.document()->backupSyncKeyWC();
            QTRY_VERIFY(backup->isWindowVisible());
            QCOMPARE(backup->window()->windowTitle(), QStringLiteral("Backup Sync Key"));
            auto* landing =
                qobject_cast<OLBackupSyncKeyLandingViewController*>(backup->navCoordinator()->topViewController());
            QVERIFY(landing);
            QVERIFY(backup->navCoordinator()->backButton()->isHidden());
            if (showing == 0) {
                // The word list of the stored key, then the window closed from it.
                landing->showRescueWords();
                // The landing page and the word list on top of it, which is why the back button
                // now shows.
                QCOMPARE(backup->navCoordinator()->navigationStack().size(), 2);
                QVERIFY(!backup->navCoordinator()->backButton()->isHidden());
                backup->window()->close();
                // Closing empties the page stack, and this is what lets the next showing begin at
                // the landing page.
                QVERIFY(backup->navCoordinator()->navigationStack().isEmpty());
            } else {
                // The sink is installed just before the click, so the list holds what Not Now
                // posts and nothing from opening the window.
                QStringList posted;
                MVStatisticsMessenger::sharedMessenger().setSink([&](const QString& name, int) { posted << name; });
                landing->notNow();
                QVERIFY(!backup->isWindowVisible());
                QCOMPARE(posted, QStringList{MVStatisticsMessenger::nameForStatisticsAction(104)});
                MVStatisticsMessenger::sharedMessenger().setSink({});
            }
        }
        QVERIFY(OLBackupSyncKeyReminder::reminderDate(UserDefaults::standard()).isValid());
        // Clears the flag in the shared configuration so that later tests do not appear to have a
        // key.
        KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(false);
    }

    // Usage statistics.

    void optedInReportSurvivesQuitAndGoesOutAfterTheNextLaunch() {
        // Follows reports from the queue through a restart to the server. They are collected while
        // locked, kept in a file at quit, loaded at the next launch and sent after the unlock, in
        // the order they were queued.
        LoopbackHttpServer server;
        // The address and the consent are set before the launch, because the launch posts a report
        // itself.
        UserDefaults::standard().setString(CollectionKey, server.url("/collect"));
        UserDefaults::standard().setBool(StatisticsKey, true);
        launch(); // locked: nothing may go out
        MVStatisticsMessenger::sharedMessenger().postString(MVStatisticsMessenger::nameForStatisticsAction(42), 3);
        QTRY_COMPARE(m_delegate->statisticsDelivery()->queuedCount(), 2); // the launch's action 1, then 42
        // Allows time for a report sent too early to reach the server before checking that none
        // did.
        QTest::qWait(100);
        QVERIFY(server.requests().isEmpty());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(queuePath()).constData(), &info), 0);
        // Only the owner may read or write the queue, as it holds the identifier and the user's
        // actions.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        const QString guid = UserDefaults::standard().stringForKey(GUIDKey);
        QVERIFY(!QUuid::fromString(guid).isNull());
        // Both stores must hold the same identifier, so that reports agree whichever of them is
        // read.
        QCOMPARE(UserDefaults::group().stringForKey(GUIDKey), guid);

        m_delegate.reset(); // quit
        QVERIFY(QFileInfo::exists(queuePath()));
        AppDelegate& second = launch();
        // The two reports kept from the first run plus the launch report of the second.
        QCOMPARE(second.statisticsDelivery()->queuedCount(), 3);
        // Unlocking is what starts the delivery; no other call is made.
        second.setLocked(false);
        QTRY_COMPARE(server.requests().size(), 3);
        // The file goes once the queue is empty, which happens after the last answer arrives and
        // so may come later than the last request.
        QTRY_VERIFY(!QFileInfo::exists(queuePath()));
        QStringList actions;
        for (const LoopbackHttpServer::Request& request : server.requests()) {
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.path, QByteArray("/collect"));
            const QJsonObject report = QJsonDocument::fromJson(request.body).object();
            QCOMPARE(report.value("product").toString(), QStringLiteral("OFM"));
            QCOMPARE(report.value("guid").toString(), guid);
            QCOMPARE(report.value("schema").toInt(), 31);
            QCOMPARE(report.value("type").toInt(), 3);
            QVERIFY(report.contains("os_version") && report.contains("hardware") && report.contains("version"));
            // Eight of the nine fields are named in this loop. The count fails when a field is
            // added, so a report cannot grow unnoticed.
            QCOMPARE(report.keys().size(), 9);
            actions << report.value("action").toString();
        }
        // Oldest first: the first launch, the posted action 42, then the second launch.
        QCOMPARE(actions, (QStringList{"action-1", "action-42", "action-1"}));
    }

    void userWhoDidNotOptInSendsNothing() {
        LoopbackHttpServer server;
        UserDefaults::standard().setString(CollectionKey, server.url("/collect"));
        AppDelegate& delegate = launch();
        delegate.setLocked(false);
        MVStatisticsMessenger::sharedMessenger().postString(MVStatisticsMessenger::nameForStatisticsAction(5), 3);
        // Without consent there is not even a delivery object, so there is nothing that could
        // queue or send.
        QVERIFY(!delegate.statisticsDelivery());
        QVERIFY(!QFileInfo::exists(queuePath()));

        // Turned on, then off again: nothing more is kept or sent.
        UserDefaults::standard().setBool(StatisticsKey, true);
        // The delivery appears as soon as the preference changes, without another launch.
        QVERIFY(delegate.statisticsDelivery());
        const QString guid = UserDefaults::standard().stringForKey(GUIDKey);
        UserDefaults::standard().setBool(StatisticsKey, false);
        QVERIFY(!delegate.shouldDeliverQueuedMessages());
        MVStatisticsMessenger::sharedMessenger().postString(MVStatisticsMessenger::nameForStatisticsAction(6), 3);
        QTest::qWait(200);
        QVERIFY(server.requests().isEmpty());
        // The delivery object remains after opting out, but the report just posted was not taken
        // into its queue.
        QCOMPARE(delegate.statisticsDelivery()->queuedCount(), 0);
        UserDefaults::standard().setBool(StatisticsKey, true);
        QCOMPARE(UserDefaults::standard().stringForKey(GUIDKey), guid); // the identifier is kept
    }

    // A report leaves the queue only when the server accepts it. After a 503 it stays, and a later
    // delivery succeeds.
    void failedDeliveryKeepsTheReport() {
        LoopbackHttpServer server;
        server.answer(503);
        UserDefaults::standard().setString(CollectionKey, server.url("/collect"));
        UserDefaults::standard().setBool(StatisticsKey, true);
        AppDelegate& delegate = launch();
        delegate.setLocked(false);
        QTRY_COMPARE(server.requests().size(), 1);
        // Lets the refusal be processed, since the request being seen does not mean that its
        // answer has been handled.
        QTest::qWait(100);
        QCOMPARE(delegate.statisticsDelivery()->queuedCount(), 1);
        server.answer(200);
        // The retry is asked for explicitly, so the test does not depend on when the delivery
        // would try again by itself.
        delegate.statisticsDelivery()->deliverQueuedMessages();
        QTRY_COMPARE(delegate.statisticsDelivery()->queuedCount(), 0);
    }

    void onlyHttpsLeavesTheMachine_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("testMode");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://stats.example.org/c" << false << true;
        QTest::newRow("http") << "http://stats.example.org/c" << true << false;
        // Same address as the next row; only test mode differs. Plain http is let through for the
        // local machine during tests, which the loopback server relies on.
        QTest::newRow("http loopback, test") << "http://127.0.0.1:9/c" << true << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:9/c" << false << false;
        QTest::newRow("ftp") << "ftp://stats.example.org/c" << true << false;
        // The scheme is right but there is no host between the slashes, so there is no server to
        // judge.
        QTest::newRow("no host") << "https:///c" << true << false;
    }

    void onlyHttpsLeavesTheMachine() {
        QFETCH(QString, url);
        QFETCH(bool, testMode);
        QFETCH(bool, allowed);
        QStandardPaths::setTestModeEnabled(testMode);
        const bool answer = MVNetworkPolicy::isAllowedServiceAddress(QUrl(url));
        // Restored before the comparison. A failed QCOMPARE returns at once, and the tests after
        // it would then run with test mode off, on the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        QCOMPARE(answer, allowed);
    }

    // Updates.

    void newestReleaseOfAFeed_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("link");
        // The newest release sits in the middle of the list, so taking the first or the last item
        // would fail. Compared as text, 1.9.5 would beat 1.10.0; as numbers, 10 is more than 9.
        QTest::newRow("newest of several")
            << feed({{"1.2.0", "https://k.org/1.2"}, {"1.10.0", "https://k.org/1.10"}, {"1.9.5", ""}}) << "1.10.0"
            << "https://k.org/1.10";
        QTest::newRow("no page") << feed({{"2.0", ""}}) << "2.0"
                                 << "";
        // Only the address is refused. The release itself still counts and comes back without a
        // page.
        QTest::newRow("script address dropped") << feed({{"2.0", "javascript:alert(1)"}}) << "2.0"
                                                << "";
        // The version may stand in the enclosure's attributes instead of elements of its own, and
        // the release notes link serves as the page when there is no plain link. The readable
        // 3.0.1 is reported, not the build number 301.
        QTest::newRow("enclosure attributes")
            << QByteArray(
                   "<rss xmlns:sparkle=\"s\"><channel><item><enclosure url=\"https://d/x\" sparkle:version=\"301\" "
                   "sparkle:shortVersionString=\"3.0.1\"/><sparkle:releaseNotesLink>https://k.org/notes</"
                   "sparkle:releaseNotesLink></item></channel></rss>")
            << "3.0.1"
            << "https://k.org/notes";
        QTest::newRow("not a feed") << QByteArray("<rss><channel><item>") << ""
                                    << "";
        // Well-formed but without items. This gives an error text just like broken XML, so no
        // answer is ever left unexplained.
        QTest::newRow("no releases") << QByteArray("<rss><channel></channel></rss>") << ""
                                     << "";
    }

    void newestReleaseOfAFeed() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, version);
        QFETCH(QString, link);
        QString error;
        const std::optional<MVReleaseFeed::Release> newest = MVReleaseFeed::newestRelease(xml, &error);
        // An empty expected version marks the rows that must fail. Result and error text exclude
        // each other: exactly one of the two is present.
        QCOMPARE(newest.has_value(), !version.isEmpty());
        QCOMPARE(error.isEmpty(), !version.isEmpty());
        if (newest) {
            QCOMPARE(newest->version, version);
            QCOMPARE(newest->link, QUrl(link));
        }
    }

    void versionsCompareByTheirNumbers_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("minor as numbers") << "1.10"
                                          << "1.9" << 1;
        // Missing parts count as zero, so 2.0 equals 2.0.0.
        QTest::newRow("trailing zero") << "2.0"
                                       << "2.0.0" << 0;
        QTest::newRow("older") << "0.1.0"
                               << "0.2" << -1;
        // This row and the next place 1.4.2-beta1 between 1.4.1 and 1.4.2: the numbers are
        // compared first, and the suffix matters only when they are equal.
        QTest::newRow("pre-release before release") << "1.4.2-beta1"
                                                    << "1.4.2" << -1;
        QTest::newRow("pre-release after older") << "1.4.2-beta1"
                                                 << "1.4.1" << 1;
        QTest::newRow("betas in order") << "2.0b2"
                                        << "2.0b1" << 1;
    }

    void versionsCompareByTheirNumbers() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const int answer = MVReleaseFeed::compareVersions(a, b);
        // Reduces the answer to -1, 0 or 1, since only its sign is checked and not its size.
        QCOMPARE(answer > 0 ? 1 : answer < 0 ? -1 : 0, order);
    }

    void checkForUpdatesTellsTheUser_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("link");
        QTest::newRow("newer") << 200 << feed({{"0.1.0", ""}, {"0.3.1", "https://k.org/0.3.1"}})
                               << "A new version of Keyloft is available!"
                               << "https://k.org/0.3.1";
        // The feed's newest release equals the running version. Its page is listed, yet the
        // message carries no link, as there is nothing to fetch.
        QTest::newRow("same") << 200 << feed({{"0.1.0", "https://k.org/0.1"}}) << "You’re up to date!"
                              << "";
        QTest::newRow("server error") << 500 << QByteArray() << "Update Error!"
                                      << "";
    }

    // Runs the updater without an application around it: the feed comes from the local server and
    // the presenter collects messages instead of showing a window.
    void checkForUpdatesTellsTheUser() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, link);
        LoopbackHttpServer server;
        server.answer(status, body);
        UserDefaults::standard().setString(QStringLiteral("OLUpdaterReleaseFeedKey"), server.url("/release.xml"));
        OLUpdater updater;
        updater.setCurrentVersion(QStringLiteral("0.1.0"));
        // Points at a folder without package lists, so the updater does not take the test program
        // for a packaged install and really asks the feed.
        updater.setPackageDatabase(QDir::temp().filePath("keyloft-no-dpkg"), QCoreApplication::applicationFilePath());
        QList<OLUpdater::Message> shown;
        updater.setPresenter([&](const OLUpdater::Message& m) { shown << m; });
        updater.checkForUpdates();
        // The answer comes over the network, so the message is waited for.
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, title);
        QCOMPARE(shown.first().link, QUrl(link));
        // Being up to date is not a failure; only the row with status 500 is marked as one.
        QCOMPARE(shown.first().failed, status != 200);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().path, QByteArray("/release.xml"));
    }

    void updateWindowLinksTheReleasePage() {
        LoopbackHttpServer server;
        // Must stay above the application's own version, which this test does not override, or no
        // update would be offered.
        server.answer(200, feed({{"9.0.1", "https://keyloft.example.org/releases/9.0.1"}}));
        // Set before the launch, so no check can go to the regular feed address.
        UserDefaults::standard().setString(QStringLiteral("OLUpdaterReleaseFeedKey"), server.url("/release.xml"));
        AppDelegate& delegate = launch();
        delegate.updater()->setPackageDatabase(QDir::temp().filePath("keyloft-no-dpkg"),
                                               QCoreApplication::applicationFilePath());
        delegate.installMenuBar(delegate.editWindowController()->mainWindow());
        QAction* check = delegate.menuAction(QStringLiteral("checkForUpdates:"));
        QVERIFY(check && check->isEnabled());
        check->trigger();
        QMessageBox* box = nullptr;
        // The box appears only after the feed has been read. It is looked up as a child of the
        // edit window and so must belong to that window.
        QTRY_VERIFY((box = delegate.editWindow()->findChild<QMessageBox*>()) && box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("A new version of Keyloft is available!"));
        QCOMPARE(
            box->informativeText(),
            QStringLiteral("Keyloft 9.0.1 is now available—you have %1.").arg(delegate.updater()->currentVersion()));
        QStringList buttons;
        QAbstractButton* open = nullptr;
        // The button is found by its label, so its position may change without breaking the test.
        for (QAbstractButton* button : box->buttons()) {
            buttons << button->text();
            if (button->text() == QLatin1String("Open Release Page"))
                open = button;
        }
        QCOMPARE(buttons.size(), 4);
        QVERIFY(buttons.contains("Skip This Version") && buttons.contains("Remind Me Later"));
        QVERIFY(buttons.contains("Version History"));
        TestSupport::saveScreenshot(box, QStringLiteral("update-available.png"));
        QVERIFY(open);
        open->click();
        // The fake services record the address, so no browser opens.
        QCOMPARE(m_record.openedUrls, QList<QUrl>{QUrl("https://keyloft.example.org/releases/9.0.1")});
    }

    // One delegate object is asked again after each change, so an address remembered from an
    // earlier answer would fail.
    void feedAddressFollowsTheBetaSettingAtEachAsk() {
        UserDefaults& defaults = UserDefaults::standard();
        OLUpdaterDelegate& delegate = OLUpdaterDelegate::sharedDelegate();
        QCOMPARE(delegate.feedURLString(), QStringLiteral("https://updates.keyloft.example.org/release/appcast.xml"));
        defaults.setBool(QStringLiteral("OLPreferenceEnableBetaUpdatesKey"), true);
        QCOMPARE(delegate.feedURLString(), QStringLiteral("https://updates.keyloft.example.org/beta/appcast.xml"));
        // A stored address replaces the built-in one for its own channel only: it applies while
        // beta updates are on, and the release address returns once they are off.
        defaults.setString(QStringLiteral("OLUpdaterBetaFeedKey"),
                           QStringLiteral("https://mirror.example.org/beta.xml"));
        QCOMPARE(delegate.feedURLString(), QStringLiteral("https://mirror.example.org/beta.xml"));
        defaults.setBool(QStringLiteral("OLPreferenceEnableBetaUpdatesKey"), false);
        QCOMPARE(delegate.feedURLString(), QStringLiteral("https://updates.keyloft.example.org/release/appcast.xml"));

        using Kind = OLUpdaterDelegate::CheckKind;
        // With true as the second argument only a check the user asked for may run; a scheduled
        // one needs false.
        QVERIFY(delegate.mayPerformUpdateCheck(Kind::UserInitiated, true));
        QVERIFY(!delegate.mayPerformUpdateCheck(Kind::Scheduled, true));
        QVERIFY(!delegate.mayPerformUpdateCheck(Kind::Background, true));
        QVERIFY(delegate.mayPerformUpdateCheck(Kind::Scheduled, false));
    }

    void skippedVersionIsReportedOnlyToOptedInUsers() {
        QList<QPair<QString, int>> posted;
        MVStatisticsMessenger::sharedMessenger().setSink(
            [&](const QString& name, int type) { posted << qMakePair(name, type); });
        OLUpdater updater;
        const MVReleaseFeed::Release release{
            QStringLiteral("Keyloft 2.0"), QStringLiteral("2.0"), QStringLiteral("200"), {}};
        // No consent has been given yet, so this first skip must leave the list empty. The same
        // call is repeated below after opting in.
        updater.skipVersion(release);
        QVERIFY(posted.isEmpty());
        UserDefaults::standard().setBool(StatisticsKey, true);
        updater.skipVersion(release);
        QCOMPARE(posted, (QList<QPair<QString, int>>{{QStringLiteral("action-119"), 3}}));
        MVStatisticsMessenger::sharedMessenger().setSink({});
    }

    // Imitates a Debian package database that lists the program. The updater must then refer the
    // user to the system and leave the feed alone.
    void packagedKeyloftLeavesUpdatesToTheSystem() {
        LoopbackHttpServer server;
        UserDefaults::standard().setString(QStringLiteral("OLUpdaterReleaseFeedKey"), server.url("/release.xml"));
        const QString dpkg = QDir::temp().filePath("keyloft-dpkg-info");
        // Removes lists from an earlier run, which could otherwise affect the answer.
        QDir(dpkg).removeRecursively();
        QDir().mkpath(dpkg);
        const QString program = writeFile(QStringLiteral("bin/Keyloft"));
        QFile list(dpkg + "/keyloft:amd64.list");
        QVERIFY(list.open(QIODevice::WriteOnly));
        // Package lists hold one path per line, folders included. The program's line must match
        // the path given to the updater.
        list.write("/.\n/usr\n" + program.toUtf8() + "\n");
        // Closed explicitly because the updater reads the file while this object is still alive;
        // unwritten data would be missing from it.
        list.close();
        OLUpdater updater;
        updater.setPackageDatabase(dpkg, program);
        QVERIFY(updater.isInstalledByPackage());
        QList<OLUpdater::Message> shown;
        updater.setPresenter([&](const OLUpdater::Message& m) { shown << m; });
        updater.checkForUpdates();
        // No waiting here: the message is given during checkForUpdates() itself, as no network
        // answer is needed.
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().text.contains("Debian package"));
        QTest::qWait(100);
        QVERIFY(server.requests().isEmpty());

        // Same database, but a program that no list mentions, so a package being present is not
        // enough by itself.
        updater.setPackageDatabase(dpkg, QCoreApplication::applicationFilePath());
        QVERIFY(!updater.isInstalledByPackage());
    }
};

// The test class is defined in a .cpp file, so the output of moc has to be included below, after
// the class.
KEYLOFT_TEST_MAIN(TestRequests)
#include "tst_requests.moc"
