// Dropbox through the real windows (offscreen), against the local stand-in for the service:
// the sign-in that Start Sync opens in the browser, the run it resumes, the account name in
// the pane and the preferences row, and a revoked sign-in that asks to sign in again.
#include "../document/LoginFixture.h"
#include "drives/FakeFileServices.h"

#include "KeyloftSyncState.h"
#include "MVDropboxSyncManager.h"
#include "MVLogger.h"
#include "MVOAuthSession.h"
#include "MVRemoteFileStore.h"
#include "MVSession.h"
#include "MVSessionManager.h"
#include "MVSyncController.h"
#include "MVSyncSheetController.h"
#include "MainWindowToolbar.h"
#include "OLSyncPreferenceViewController.h"
#include "OLSyncRules.h"
#include "PreferenceController.h"
#include "URLOpener.h"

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
    MVDropboxSyncManager* dropbox() { return f->document->syncController()->dropboxSyncManager(); }

    void unlock() {
        SealbaseManager maker(f->databasePath());
        maker.setKdfIterations(LoginFixture::FastIterations);
        QVERIFY(maker.createKeyloftDatabaseWithPassword(LoginFixture::Password));
        OrlithSchemaManager schema(&maker);
        QVERIFY(schema.migrate(OrlithSchemaManager::CurrentSchemaVersion));
        QVERIFY(schema.installInitialData());
        maker.reallyCloseDatabase();
        f->openDocument();
        QVERIFY(manager()->openKeyloftDatabaseWithPassword(LoginFixture::Password));
        f->app.locked = false;
        f->document->loginComplete(window());
        const auto sessionManager = MVSession::sharedSession().sessionClient().sessionManager();
        QVERIFY(sessionManager);
        QVERIFY(sessionManager->setSyncKey(QByteArray(32, '\x3d')));
        KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(true);
    }

    QString accountRow() {
        return manager()->scalar(QStringLiteral("SELECT value FROM preferences WHERE name = 'OLDropboxAccountNameKey';")).toString();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_fake.start());
        m_fake.pointSettingsHere();
        MVOAuthSession::setSecretStore(&m_keyring);
        OLDocument::setSignInURLOpener(&m_browser);
        MVLogger::sharedLogger().setLogging(true);
    }

    void cleanupTestCase() {
        if (f && f->document)
            QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncController()->syncInProgress(), 30000);
        MVSessionManager::closeForSharedSession();
        MVSession::sharedSession().setEngine(nullptr);
        f.reset();
        MVSession::sharedSession().sessionClient().setSessionManager(nullptr);
        UserDefaults::standard().removeObject(OLSyncTypePreferenceKey);
        OLDocument::setSignInURLOpener(nullptr);
    }

    void signInFromStartSyncSyncsAndARevokedSignInAsksAgain() {
        UserDefaults::standard().removeObject(OLSyncTypePreferenceKey);
        f = std::make_unique<LoginFixture>();
        unlock();
        OLSyncPreferenceViewController* pane = f->document->preferenceController()->syncPane();
        QVERIFY(pane);
        QComboBox* services = pane->syncServiceButton();
        const int index = services->findData(QStringLiteral("OLSyncTypeDropbox"));
        QVERIFY(index >= 0);
        services->setCurrentIndex(index);
        emit services->activated(index);
        QCOMPARE(pane->currentSyncStatus(), QString()); // not linked yet
        QVERIFY(!pane->isCloudServiceLinked());

        // Start Sync: not signed in, so the browser opens Dropbox's page and nothing runs yet.
        window()->validateToolbar();
        QVERIFY2(syncItem()->isEnabled(), qPrintable(syncItem()->toolTip()));
        syncItem()->trigger();
        QTRY_COMPARE(m_browser.opened().size(), 1);
        QVERIFY(!f->document->syncController()->syncInProgress());

        // The user agrees in the browser; the redirect reaches the listener, the account is
        // loaded and the sync resumes.
        browse(m_browser.opened().constFirst(), true);
        QTRY_COMPARE(f->document->dropboxAccountName(), QStringLiteral("dropbox.user@example.org"));
        QCOMPARE(accountRow(), QStringLiteral("dropbox.user@example.org"));
        QVERIFY(m_keyring.contains(MVDropboxSyncManager::configuration().keyringAccount));
        QTRY_COMPARE(pane->currentSyncStatus(), QStringLiteral("Dropbox account: dropbox.user@example.org"));
        pane->resize(520, 260);
        QDir().mkpath(QStringLiteral(KEYLOFT_ARTIFACTS_DIR));
        QVERIFY(pane->grab().save(QStringLiteral(KEYLOFT_ARTIFACTS_DIR "/drives-pane.png")));
        QTRY_VERIFY_WITH_TIMEOUT(m_fake.state().value(QStringLiteral("dropbox_files")).toArray().size() >= 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncController()->syncInProgress() &&
                                     !f->document->syncSheetController()->isSheetVisible(),
                                 30000);
        QVERIFY2(!dropbox()->lastError(), qPrintable(dropbox()->lastError().toString()));

        // Dropbox revokes the sign-in: the next run ends with the request to sign in again,
        // the tokens are gone, and Start Sync opens the sign-in once more.
        m_fake.control({{QStringLiteral("revoke"), true}});
        f->alerts.addAnswer(0);
        syncItem()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!dropbox()->authorizedClientExists(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncController()->syncInProgress(), 30000);
        QCOMPARE(dropbox()->lastError().domain(), MVRemoteHTTPStatusErrorDomain);
        QTRY_VERIFY(!m_keyring.contains(MVDropboxSyncManager::configuration().keyringAccount));
        syncItem()->trigger();
        QTRY_COMPARE(m_browser.opened().size(), 2);

        // Signed in again, the menu offers the unlink with the account's name; the sign-out
        // that the unlink command calls removes the tokens and hands back the row to delete.
        browse(m_browser.opened().at(1), true);
        QTRY_VERIFY(dropbox()->authorizedClientExists());
        QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncController()->syncInProgress(), 30000);
        const OLSyncItemValidation unlink = f->document->validateSyncItem(QStringLiteral("unlinkCloudService:"));
        QVERIFY(unlink.enabled);
        QCOMPARE(unlink.title, QStringLiteral("Unlink Dropbox (dropbox.user@example.org)"));
        QString row;
        f->document->unlinkFileService(QStringLiteral("OLSyncTypeDropbox"), [&](const QString& name) { row = name; });
        QTRY_COMPARE(row, QStringLiteral("OLDropboxAccountNameKey"));
        QCOMPARE(f->document->dropboxAccountName(), QString());
        QVERIFY(!dropbox()->authorizedClientExists());
        QVERIFY(!m_keyring.contains(MVDropboxSyncManager::configuration().keyringAccount));
    }
};

QTEST_MAIN(TestDriveWindows)
#include "tst_drivewindows.moc"
