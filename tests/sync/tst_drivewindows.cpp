// Dropbox through the real windows (offscreen), against the local stand-in for the service:
// the sign-in that Start Sync opens in the browser, the run it resumes, the account name in
// the pane and the preferences row, and a revoked sign-in that asks to sign in again.
#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "support/LoginFixture.h"
#include "drives/FakeFileServices.h"

#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVDriveSyncManager.h"
#include "platform/corekeyloft/MVDropboxSyncManager.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVOAuthSession.h"
#include "platform/corekeyloft/MVRemoteFileStore.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "sync/MVSyncController.h"
#include "document/MVSyncSheetController.h"
#include "mainwindow/MainWindowToolbar.h"
#include "preferences/OLSyncPreferenceViewController.h"
#include "sync/OLSyncRules.h"
#include "preferences/PreferenceController.h"
#include "platform/corekeyloft/URLOpener.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QtTest>

class TestDriveWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<LoginFixture> f;
    FakeServices m_fake;
    MemorySecretStore m_keyring;
    RecordingURLOpener m_browser;

    SealbaseManager* manager() { return f->document->sealbaseManager(); }
    EditWindowController* window() { return f->document->editWindowController(); }
    QAction* syncItem() { return window()->toolbar()->actionForCommand(QStringLiteral("sync")); }
    MVRemoteStoreSyncManager* service(const QString& type) {
        MVSyncController* controller = f->document->syncController();
        if (type == QLatin1String("OLSyncTypeDrive"))
            return controller->driveSyncManager();
        return controller->dropboxSyncManager();
    }
    QString accountName(const QString& type) {
        return type == QLatin1String("OLSyncTypeDrive") ? f->document->driveAccountName()
                                                        : f->document->dropboxAccountName();
    }

    void unlock() {
        QVERIFY(f->makeDatabaseWithInitialData());
        f->openDocument();
        QVERIFY(manager()->openKeyloftDatabaseWithPassword(LoginFixture::Password));
        f->app.locked = false;
        f->document->loginComplete(window());
        const auto sessionManager = MVSession::sharedSession().sessionClient().sessionManager();
        QVERIFY(sessionManager);
        QVERIFY(sessionManager->setSyncKey(QByteArray(32, '\x3d')));
        KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(true);
    }

    // Start Sync from the toolbar as it stands now: the item is validated first, as the window
    // does before it is clicked, so that a run that ended a moment ago is not still counted.
    void startSyncFromToolbar() {
        window()->validateToolbar();
        QVERIFY2(syncItem()->isEnabled(), qPrintable(syncItem()->toolTip()));
        syncItem()->trigger();
    }

    // The waits below include round trips to the stand-in service, slow on a loaded machine.
    static constexpr int ServiceWait = 20000;

    QString accountRow(const QString& row) {
        return manager()->scalar(QStringLiteral("SELECT value FROM preferences WHERE name = ?;"), {row}).toString();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_fake.start());
        m_fake.pointSettingsHere();
        // Nothing here waits for a service that stops answering: the requests get the usual
        // time, so that a run on a loaded machine is not cut short by the short test timeout.
        UserDefaults::standard().setString(QStringLiteral("MVRemoteSyncTimeoutKey"), QStringLiteral("30000"));
        MVOAuthSession::setSecretStore(&m_keyring);
        OLDocument::setSignInURLOpener(&m_browser);
        MVLogger::sharedLogger().setLogging(true);
    }

    void cleanup() {
        if (f && f->document)
            QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncController()->syncInProgress(), 30000);
        MVSessionManager::closeForSharedSession();
        MVSession::sharedSession().setEngine(nullptr);
        f.reset();
        MVSession::sharedSession().sessionClient().setSessionManager(nullptr);
        UserDefaults::standard().removeObject(OLSyncTypePreferenceKey);
    }

    void cleanupTestCase() { OLDocument::setSignInURLOpener(nullptr); }

    void signInFromStartSyncSyncsAndARevokedSignInAsksAgain_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("unlinkTitle");
        QTest::addColumn<QString>("files");
        QTest::newRow("dropbox") << "OLSyncTypeDropbox"
                                 << "OLDropboxAccountNameKey"
                                 << "dropbox.user@example.org"
                                 << "Dropbox account: dropbox.user@example.org"
                                 << "Unlink Dropbox (dropbox.user@example.org)"
                                 << "dropbox_files";
        QTest::newRow("drive") << "OLSyncTypeDrive"
                               << "OLGoogleDriveAccountNameKey"
                               << "drive.user@example.org"
                               << "Google Drive account: drive.user@example.org"
                               << "Unlink Google Drive (drive.user@example.org)"
                               << "drive_files";
    }
    void signInFromStartSyncSyncsAndARevokedSignInAsksAgain() {
        QFETCH(QString, type);
        QFETCH(QString, row);
        QFETCH(QString, account);
        QFETCH(QString, status);
        QFETCH(QString, unlinkTitle);
        QFETCH(QString, files);
        m_fake.control({{QStringLiteral("reset"), true}});
        const qsizetype opened = m_browser.opened().size();
        const QString keyring = type == QLatin1String("OLSyncTypeDrive")
                                    ? MVDriveSyncManager::configuration().keyringAccount
                                    : MVDropboxSyncManager::configuration().keyringAccount;
        UserDefaults::standard().removeObject(OLSyncTypePreferenceKey);
        f = std::make_unique<LoginFixture>();
        unlock();
        OLSyncPreferenceViewController* pane = f->document->preferenceController()->syncPane();
        QVERIFY(pane);
        QComboBox* services = pane->syncServiceButton();
        const int index = services->findData(type);
        QVERIFY(index >= 0);
        services->setCurrentIndex(index);
        emit services->activated(index);
        QCOMPARE(pane->currentSyncStatus(), QString()); // not linked yet
        QVERIFY(!pane->isCloudServiceLinked());

        // Start Sync: not signed in, so the browser opens Dropbox's page and nothing runs yet.
        startSyncFromToolbar();
        QTRY_COMPARE_WITH_TIMEOUT(m_browser.opened().size(), opened + 1, ServiceWait);
        QVERIFY(!f->document->syncController()->syncInProgress());

        // The user agrees in the browser; the redirect reaches the listener, the account is
        // loaded and the sync resumes.
        browse(m_browser.opened().at(opened), true);
        QTRY_COMPARE_WITH_TIMEOUT(accountName(type), account, ServiceWait);
        QCOMPARE(accountRow(row), account);
        QVERIFY(m_keyring.contains(keyring));
        QTRY_COMPARE_WITH_TIMEOUT(pane->currentSyncStatus(), status, ServiceWait);
        pane->resize(520, 260);
        QVERIFY(TestSupport::saveScreenshot(pane, QStringLiteral("drives-pane-") +
                                                      QString::fromLatin1(QTest::currentDataTag()) +
                                                      QStringLiteral(".png")));
        QTRY_VERIFY_WITH_TIMEOUT(m_fake.state().value(files).toArray().size() >= 2, ServiceWait);
        QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncController()->syncInProgress() &&
                                     !f->document->syncSheetController()->isSheetVisible(),
                                 30000);
        QVERIFY2(!service(type)->lastError(), qPrintable(service(type)->lastError().toString()));

        // Dropbox revokes the sign-in: the next run ends with the request to sign in again,
        // the tokens are gone, and Start Sync opens the sign-in once more.
        m_fake.control({{QStringLiteral("revoke"), true}});
        f->alerts.addAnswer(0);
        startSyncFromToolbar();
        QTRY_VERIFY_WITH_TIMEOUT(!service(type)->isAuthorized(), ServiceWait);
        QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncController()->syncInProgress(), 30000);
        QCOMPARE(service(type)->lastError().domain(), MVRemoteHTTPStatusErrorDomain);
        QTRY_VERIFY_WITH_TIMEOUT(!m_keyring.contains(keyring), ServiceWait);
        startSyncFromToolbar();
        QTRY_COMPARE_WITH_TIMEOUT(m_browser.opened().size(), opened + 2, ServiceWait);

        // Signed in again, the menu offers the unlink with the account's name; the sign-out
        // that the unlink command calls removes the tokens and hands back the row to delete.
        // The sign-in ends with the account's name and the run it resumes: both are awaited,
        // so that neither lands after the unlink.
        QSignalSpy runs(f->document->syncController(), &MVSyncController::syncInProgressChanged);
        const auto resumedRunEnded = [&runs] {
            bool started = false;
            for (const QList<QVariant>& change : std::as_const(runs)) {
                if (change.value(0).toBool())
                    started = true;
                else if (started)
                    return true;
            }
            return false;
        };
        browse(m_browser.opened().at(opened + 1), true);
        QTRY_VERIFY_WITH_TIMEOUT(service(type)->isAuthorized(), ServiceWait);
        QTRY_VERIFY_WITH_TIMEOUT(resumedRunEnded(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncController()->syncInProgress(), 30000);
        const OLSyncItemValidation unlink = f->document->validateSyncItem(QStringLiteral("unlinkCloudService:"));
        QVERIFY(unlink.enabled);
        QCOMPARE(unlink.title, unlinkTitle);
        QString unlinked;
        f->document->unlinkCloudServiceWithCompletion([&](const QString& name) { unlinked = name; });
        QTRY_COMPARE_WITH_TIMEOUT(unlinked, row, ServiceWait);
        QCOMPARE(accountName(type), QString());
        QVERIFY(!service(type)->isAuthorized());
        QTRY_VERIFY_WITH_TIMEOUT(!m_keyring.contains(keyring), ServiceWait);
    }

    void storedAccountNameIsUsedWithoutAskingTheService() {
        m_fake.control({{QStringLiteral("reset"), true}});
        UserDefaults::standard().removeObject(OLSyncTypePreferenceKey);
        f = std::make_unique<LoginFixture>();
        unlock();
        MVDriveSyncManager* drive = f->document->syncController()->driveSyncManager();
        RecordingURLOpener browser;
        bool signedIn = false;
        QVERIFY(drive->startAuthorization(browser, [&](bool ok, const Error&) { signedIn = ok; }));
        browse(browser.opened().constFirst(), true);
        QTRY_VERIFY_WITH_TIMEOUT(signedIn, ServiceWait);
        QVERIFY(manager()->execute(
            QStringLiteral("INSERT INTO preferences (id, scope, name, value) "
                           "VALUES ('r1', 's', 'OLGoogleDriveAccountNameKey', 'stored@example.org');")));
        const int asked = m_fake.state().value(QStringLiteral("account_requests")).toInt();

        // Choosing Google Drive loads the name: the row is enough.
        UserDefaults::standard().setString(OLSyncTypePreferenceKey, QStringLiteral("OLSyncTypeDrive"));
        QTRY_COMPARE_WITH_TIMEOUT(f->document->driveAccountName(), QStringLiteral("stored@example.org"), ServiceWait);
        QCOMPARE(m_fake.state().value(QStringLiteral("account_requests")).toInt(), asked);

        // Without the row the service is asked once and the row written.
        QVERIFY(
            manager()->execute(QStringLiteral("DELETE FROM preferences WHERE name = 'OLGoogleDriveAccountNameKey';")));
        f->document->setDriveAccountName(QString());
        f->document->initializeDriveService();
        QTRY_COMPARE_WITH_TIMEOUT(f->document->driveAccountName(), QStringLiteral("drive.user@example.org"),
                                  ServiceWait);
        QCOMPARE(accountRow(QStringLiteral("OLGoogleDriveAccountNameKey")), QStringLiteral("drive.user@example.org"));
        QCOMPARE(m_fake.state().value(QStringLiteral("account_requests")).toInt(), asked + 1);
        // Known now: asking again changes nothing.
        f->document->initializeDriveService();
        QTest::qWait(100);
        QCOMPARE(m_fake.state().value(QStringLiteral("account_requests")).toInt(), asked + 1);
        drive->unlinkGoogleDrive();
    }
};

KEYLOFT_TEST_MAIN(TestDriveWindows)
#include "tst_drivewindows.moc"
