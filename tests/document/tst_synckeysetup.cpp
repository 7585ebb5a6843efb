// The first-run set-up given the sync key of a device that already syncs: the database is made
// with the key's master password, holds no initial entries, and keeps that key.

#include "support/TestMain.h"
#include "app/AppDelegate.h"
#include "support/LaunchedApp.h"
#include "platform/datamodel/DMEntry.h"
#include "sync/account/KFAccountTabViewController.h"
#include "sync/account/KFSuccessViewController.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/KFSyncKeyScanResult.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "platform/sealbase/SealbaseManager.h"
#include "document/OLDocument.h"
#include "document/OLSetupViewController.h"
#include "platform/foundation/UserDefaults.h"

#include <QPushButton>
#include <QtTest>

class TestSyncKeySetup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LaunchedApp::prepare(); }

    void collectedSyncKeyMakesTheDatabaseWithIt() {
        LaunchedApp app;
        AppDelegate& delegate = app.delegate;
        QWidget* window = delegate.editWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        OLSetupViewController* setup = delegate.document()->setupViewController();
        KFAccountTabViewController* tabs = setup->accountTabViewController();
        QSignalSpy created(setup, &OLSetupViewController::databaseCreationFinished);

        const QByteArray key = MVSessionSyncKeyHelper::generateSyncKey();
        QCOMPARE(key.size(), 32);
        KFSyncKeyScanResult result(key);
        const QString masterPassword = QStringLiteral("Harbor-Lantern-Eleven");
        result.setMasterPassword(masterPassword);
        tabs->setupWithSyncKeyScanResult(result);

        QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, 20000);
        QCOMPARE(created.first().first().toBool(), true);
        QTRY_COMPARE(tabs->selectedTabViewItemIndex(), int(KFAccountTabViewController::Success));
        QVERIFY(setup->hasDatabaseBeenCreated());
        QCOMPARE(MVSessionSyncKeyHelper().syncKey(), key);
        QVERIFY(KeyloftSyncState::sharedState().syncConfiguration().hasSyncKey());
        QCOMPARE(KeyloftSyncState::sharedState().syncConfiguration().syncServiceType(), 0);
        QCOMPARE(UserDefaults::standard().stringForKey(QStringLiteral("OLSyncTypePreferenceKey")),
                 QStringLiteral("OLSyncTypeMorvane"));
        // The entries come by sync, so none were installed.
        QVERIFY(DMEntry::getEntries().isEmpty());
        // The key came without a cloud account: the success pane says so.
        QVERIFY(tabs->successViewController()->keyloftCloudAccountMissing());
        QVERIFY(app.services->record.alerts.isEmpty());
        // The database opens with the master password that came with the key.
        QVERIFY(delegate.document()->sealbaseManager()->checkPassword(masterPassword));
    }
};

KEYLOFT_TEST_MAIN(TestSyncKeySetup)
#include "tst_synckeysetup.moc"
