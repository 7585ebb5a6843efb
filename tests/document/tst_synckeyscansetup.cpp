// The first-run set-up's cloud welcome step with the sync key of a device that already syncs,
// through the real windows under an X server: the welcome pane's scan sheet, a camera the test
// feeds with that device's two codes, the password page; then the database is made with that
// password and keeps the key. Cancelling the sheet leaves the step as it was.

#include "support/TestMain.h"
#include "app/AppDelegate.h"
#include "support/FakeCloudService.h"
#include "support/HandoverTestSupport.h"
#include "support/LaunchedApp.h"
#include "support/WizardTestSupport.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionSyncKeyCryptInfo.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/sealbase/SealbaseManager.h"
#include "sync/account/KFAccountExistsWindowController.h"
#include "sync/account/KFAccountTabViewController.h"
#include "sync/account/KFSuccessViewController.h"
#include "sync/account/KFWelcomeViewController.h"
#include "synckey/OLQRScanPasswordViewController.h"
#include "synckey/OLRescueCodeLandingViewController.h"
#include "synckey/handover/OLQRScanViewController.h"
#include "document/OLDocument.h"
#include "document/OLSetupViewController.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {
// The camera the scan page opens: the test feeds it frames.
QPointer<FakeSource>& camera() {
    static QPointer<FakeSource> source;
    return source;
}

// The import wizard's camera page as the application makes it, with one test camera.
OLNavigationContentViewController* makeTestScanPage(OLRescueCodeLandingViewController* landing) {
    auto* page = new OLQRScanViewController(landing);
    page->hide();
    page->setCameraList([] { return QList<QPair<QByteArray, QString>>{{"/dev/video7", QStringLiteral("Camera")}}; });
    page->setSourceFactory([](const QByteArray&) {
        camera() = new FakeSource;
        return camera().data();
    });
    QObject::connect(page, &OLQRScanViewController::capturedQRCode, landing,
                     &OLRescueCodeLandingViewController::capturedQRCode);
    return page;
}

// Frames further apart than the scanner's 0.2 s, so that each one is analysed.
void feedFrame(const QImage& frame) {
    QTest::qWait(250);
    QVERIFY(camera());
    camera()->feed(frame);
}
} // namespace

class TestSyncKeyScanSetup : public QObject {
    Q_OBJECT

    std::unique_ptr<LaunchedApp> m_app;
    QWidget* m_window = nullptr;
    OLSetupViewController* m_setup = nullptr;
    KFAccountTabViewController* m_tabs = nullptr;
    KFWelcomeViewController* m_welcome = nullptr;
    std::shared_ptr<FakeCloudService> m_service = std::make_shared<FakeCloudService>();

    enum Road { ScanButton, AccountExists };

    // The scan sheet, opened by keyboard: Tab to the pane's "Scan Sync Key" and Space; or an
    // address that has an account, Return, and the account-exists sheet's "Scan Sync Key".
    QDialog* openSheet(Road road) {
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window))
            return nullptr;
        camera() = nullptr;
        if (road == ScanButton) {
            m_welcome->emailField()->setFocus(Qt::TabFocusReason);
            for (int tabs = 0; tabs < 8 && !m_welcome->scanButton()->hasFocus(); ++tabs)
                QTest::keyClick(m_window->focusWidget(), Qt::Key_Tab);
            if (!m_welcome->scanButton()->hasFocus())
                return nullptr;
            QTest::keyClick(m_welcome->scanButton(), Qt::Key_Space);
        } else {
            m_service->existsAnswer = {true, {}};
            QTest::keyClick(m_welcome->emailField(), Qt::Key_Return);
            if (!QTest::qWaitFor([&] { return m_setup->accountExistsWindowController(); }))
                return nullptr;
            for (QPushButton* button : m_setup->accountExistsWindowController()->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Scan Sync Key"))
                    QTest::mouseClick(button, Qt::LeftButton);
            if (!QTest::qWaitFor([&] { return m_welcome->syncKeyScanWindow() != nullptr; }))
                return nullptr;
        }
        QDialog* sheet = m_welcome->syncKeyScanWindow();
        return sheet && QTest::qWaitForWindowExposed(sheet) ? sheet : nullptr;
    }

private slots:
    void initTestCase() {
        LaunchedApp::prepare();
        MVSessionSyncKeyCryptInfo::setIterationsForTesting(1000);
        MVSession::sharedSession().sessionClient().setCloudService(m_service);
        OLRescueCodeLandingViewController::setScanPageFactory(&makeTestScanPage);
        m_app = std::make_unique<LaunchedApp>();
        m_window = m_app->window();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        m_setup = m_app->delegate.document()->setupViewController();
        m_tabs = m_setup->accountTabViewController();
        m_welcome = m_tabs->welcomeViewController();
        QCOMPARE(m_tabs->selectedTabViewItemIndex(), int(KFAccountTabViewController::Welcome));
    }

    void cancelLeavesTheWelcomeStep_data() {
        QTest::addColumn<int>("road");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("scan button, Escape") << int(ScanButton) << true;
        QTest::newRow("scan button, Cancel") << int(ScanButton) << false;
        QTest::newRow("account exists, Escape") << int(AccountExists) << true;
    }

    // Either road opens the sheet on the camera page (no Back, Cancel offered) with the camera
    // running; ended by Escape or Cancel, it goes and the address typed before is still there,
    // Continue as it was, no spinner, nothing made.
    void cancelLeavesTheWelcomeStep() {
        QFETCH(int, road);
        QFETCH(bool, byEscape);
        m_welcome->emailField()->setText(QStringLiteral("kept@example.org"));
        QDialog* sheet = openSheet(Road(road));
        QVERIFY(sheet);
        QPointer<QDialog> guard(sheet);
        QVERIFY(sheet->isModal());
        QCOMPARE(sheet->parentWidget(), m_window);
        auto* scan = topPage<OLQRScanViewController>(sheet);
        QVERIFY(scan);
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Scan Sync Key"));
        OLNavigationCoordinatorViewController* coordinator =
            OLNavigationCoordinatorViewController::contentViewController(sheet);
        QVERIFY(coordinator->backButton()->isHidden());
        QVERIFY(coordinator->cancelButton()->isVisible());
        QTRY_VERIFY(camera());
        QVERIFY(scan->isReading());
        // The keyboard starts in the sheet, on the camera menu.
        QTRY_COMPARE(QApplication::focusWidget(),
                     sheet->findChild<QWidget*>(QStringLiteral("availableCameraPopupButton")));
        if (byEscape && road == ScanButton)
            saveShot(sheet, QStringLiteral("setup-scan-sync-key"));
        if (byEscape) {
            sheet->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(sheet));
            QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet, Qt::Key_Escape);
        } else {
            QTest::mouseClick(coordinator->cancelButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(!guard);
        QVERIFY(!m_welcome->syncKeyScanWindow());
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_tabs->selectedTabViewItemIndex(), int(KFAccountTabViewController::Welcome));
        QCOMPARE(m_welcome->emailField()->text(), QStringLiteral("kept@example.org"));
        QVERIFY(m_welcome->continueButton()->isEnabled());
        QVERIFY(m_welcome->findChild<QProgressBar*>()->isHidden());
        QVERIFY(m_welcome->errorLabel()->isHidden());
        QVERIFY(!m_setup->hasDatabaseBeenCreated());
        QVERIFY(!MVSessionSyncKeyHelper().syncKeyExists());
    }

    // The other device's two codes, second first, then its master password: the sheet ends, the
    // database is made with that password, holds no initial entries and keeps the key.
    void scannedKeyMakesTheDatabase() {
        const QByteArray key = MVSessionSyncKeyHelper::generateSyncKey();
        const QString masterPassword = QStringLiteral("Copper-Meadow-Twelve");
        MVSessionSyncKeyCryptInfo shown;
        shown.setVersion(MVSessionSyncKeyCryptInfo::kMVSessionSyncCryptInfoVersionNumber);
        shown.setKey(masterPassword);
        shown.setDecryptedSyncKeyData(key);
        QVERIFY(shown.encrypt());
        const QStringList codes = shown.qrURLStrings();
        QCOMPARE(codes.size(), 2);

        QDialog* sheet = openSheet(ScanButton);
        QVERIFY(sheet);
        QPointer<QDialog> guard(sheet);
        QTRY_VERIFY(camera());
        auto* hint = sheet->findChild<QLabel*>(QStringLiteral("qrHintLabel"));
        QVERIFY(hint);
        feedFrame(codePicture(codes[1]));
        QTRY_COMPARE(hint->text(), QStringLiteral("QR Code 2 scanned, please scan QR Code 1"));
        feedFrame(codePicture(codes[0]));
        OLQRScanPasswordViewController* page = nullptr;
        QTRY_VERIFY((page = topPage<OLQRScanPasswordViewController>(sheet)));
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Decrypt Sync Key"));
        QSignalSpy created(m_setup, &OLSetupViewController::databaseCreationFinished);
        QTRY_VERIFY(page->activeTextField()->hasFocus());
        QTest::keyClicks(page->activeTextField(), masterPassword);
        saveShot(sheet, QStringLiteral("setup-scan-sync-key-password"));
        QTest::keyClick(page->activeTextField(), Qt::Key_Return);

        QTRY_VERIFY(!guard);
        QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, 20000);
        QCOMPARE(created.first().first().toBool(), true);
        QTRY_COMPARE(m_tabs->selectedTabViewItemIndex(), int(KFAccountTabViewController::Success));
        QVERIFY(m_tabs->successViewController()->keyloftCloudAccountMissing());
        QCOMPARE(MVSessionSyncKeyHelper().syncKey(), key);
        QVERIFY(KeyloftSyncState::sharedState().syncConfiguration().hasSyncKey());
        QVERIFY(DMEntry::getEntries().isEmpty());
        QVERIFY(m_app->delegate.document()->sealbaseManager()->checkPassword(masterPassword));
        QVERIFY(m_app->services->record.alerts.isEmpty());
    }

    void cleanupTestCase() {
        OLRescueCodeLandingViewController::setScanPageFactory({});
        m_app.reset();
        MVSession::sharedSession().sessionClient().setCloudService(nullptr);
    }
};

KEYLOFT_TEST_MAIN(TestSyncKeyScanSetup)
#include "tst_synckeyscansetup.moc"
