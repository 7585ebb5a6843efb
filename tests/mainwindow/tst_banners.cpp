#include "EditWindowController.h"
#include "FakeDesktopNotifier.h"
#include "MVBundledURLHandler.h"
#include "MainWindowFixture.h"
#include "MainWindowTests.h"
#include "OLTitleBarAccessoryView.h"
#include "OLTitleBarAccessoryViewController.h"
#include "URLOpener.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Records the cloud sign-in postponed to the next unlock.
class SignInAfterUnlock : public RecordingAutolock {
public:
    void setShowCloudSignInAfterLogin(bool on) override { signInAfterLogin = on; }
    bool signInAfterLogin = false;
};

QPushButton* bannerButton(EditWindowController& controller, const char* name) {
    OLTitleBarAccessoryViewController* banner = controller.titleBarAccessoryViewController();
    return banner ? banner->view()->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

QString bannerText(EditWindowController& controller) {
    OLTitleBarAccessoryViewController* banner = controller.titleBarAccessoryViewController();
    return banner ? banner->titleBarLabel()->text() : QString();
}

} // namespace

class BannerTests : public QObject {
    Q_OBJECT
private slots:
    void oneBannerAtATime() {
        MainWindowFixture db;
        SignInAfterUnlock app;
        FakeDesktopNotifier notifier;
        RecordingURLOpener opener;
        MVBundledURLHandler::sharedHandler().setOpener(&opener);
        EditWindowController controller;
        controller.setNotifier(&notifier);
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        controller.showContentView();

        // Getting started first: it keeps the cloud banner and its notice out.
        controller.presentGettingStartedLinkTitleBarAccessory();
        QCOMPARE(controller.titleBarAccessoryViewController()->type(), 3u);
        QCOMPARE(bannerText(controller), QStringLiteral("New to Keyloft? Getting started tutorials are available."));
        QCOMPARE(bannerButton(controller, "bannerFirstButton")->text(), QStringLiteral("Show Tutorials"));
        QTRY_VERIFY(controller.titleBarAccessoryViewController()->view()->isVisible());
        controller.presentKeyloftCloudAuthTitleBarAccessoryViewController();
        QTest::qWait(1100);
        QCOMPARE(controller.titleBarAccessoryViewController()->type(), 3u);
        QVERIFY(notifier.posted().isEmpty());
        // The cloud banner's dismissal leaves another banner alone.
        controller.dismissKeyloftCloudTitleBarAccessoryViewController();
        QVERIFY(controller.titleBarAccessoryViewController());

        // Show Tutorials opens them and the banner stays.
        QTest::mouseClick(bannerButton(controller, "bannerFirstButton"), Qt::LeftButton);
        QCOMPARE(opener.opened().size(), 1);
        QCOMPARE(opener.opened().first(),
                 MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLGettingStartedURLKey")));
        QVERIFY(controller.titleBarAccessoryViewController());

        QPointer<QWidget> view = controller.titleBarAccessoryViewController()->view();
        QTest::mouseClick(bannerButton(controller, "bannerDismissButton"), Qt::LeftButton);
        QVERIFY(!controller.titleBarAccessoryViewController());
        QTRY_VERIFY(!view); // folded away and gone

        // Now the cloud banner shows, and its notice follows after a moment.
        QSignalSpy signIn(&controller, &EditWindowController::cloudSignInRequested);
        controller.presentKeyloftCloudAuthTitleBarAccessoryViewController();
        QCOMPARE(controller.titleBarAccessoryViewController()->type(), 1u);
        QCOMPARE(bannerText(controller), QStringLiteral("Sign in to Keyloft Cloud to resume automatic syncing."));
        QTRY_COMPARE(notifier.posted().size(), 1);
        const DesktopNotification notice = notifier.posted().first();
        QCOMPARE(notice.identifier, QStringLiteral("OLKeyloftCloudPasswordRequiredNotificationIdentifier"));
        QCOMPARE(notice.title, QStringLiteral("Password Required"));
        QCOMPARE(notice.body, QStringLiteral("Sign in to Keyloft Cloud to resume automatic syncing."));
        QCOMPARE(notice.actionIdentifier,
                 QStringLiteral("OLKeyloftCloudPasswordRequiredNotificationShowKeyloftActionIdentifier"));
        QTest::mouseClick(bannerButton(controller, "bannerFirstButton"), Qt::LeftButton);
        QCOMPARE(signIn.count(), 1);
        // The getting-started dismissal leaves the cloud banner.
        controller.dismissGettingStartedBanner();
        QCOMPARE(controller.titleBarAccessoryViewController()->type(), 1u);

        // The notice's action: at once while unlocked; after the next unlock while locked. Other
        // answers are ignored.
        QVERIFY(notifier.invokeAction(notice.identifier, notice.actionIdentifier));
        QCOMPARE(signIn.count(), 2);
        app.locked = true;
        QVERIFY(notifier.invokeAction(notice.identifier, notice.actionIdentifier));
        QCOMPARE(signIn.count(), 2);
        QVERIFY(app.signInAfterLogin);
        app.signInAfterLogin = false;
        controller.didReceiveNotificationResponse(notice.identifier, QStringLiteral("default"));
        QVERIFY(!app.signInAfterLogin);
        app.locked = false;

        controller.dismissKeyloftCloudTitleBarAccessoryViewController();
        QVERIFY(!controller.titleBarAccessoryViewController());
        MVBundledURLHandler::sharedHandler().setOpener(nullptr);
    }

    void noNoticeWithoutNotificationService() {
        MainWindowFixture db;
        RecordingAutolock app;
        FakeDesktopNotifier notifier;
        notifier.setAvailable(false);
        EditWindowController controller;
        controller.setNotifier(&notifier);
        controller.presentKeyloftCloudAuthTitleBarAccessoryViewController();
        QVERIFY(controller.titleBarAccessoryViewController());
        QTest::qWait(1100);
        QVERIFY(notifier.posted().isEmpty());
    }

    void bannerKeepsAPlainLook_data() {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light grey") << QColor(0xd0, 0xd0, 0xd0) << false;
        QTest::newRow("tinted light") << QColor(0xf0, 0xe0, 0xff) << false;
        QTest::newRow("near black") << QColor(0x20, 0x20, 0x28) << true;
        QTest::newRow("dark blue") << QColor(0x10, 0x20, 0x60) << true;
    }
    void bannerKeepsAPlainLook() {
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        QWidget host;
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, window);
        host.setPalette(palette);
        auto* view = new OLTitleBarAccessoryView(&host);
        using A = OLTitleBarAccessoryView::Appearance;
        QCOMPARE(view->effectiveAppearance(), dark ? A::Dark : A::Light);
        QCOMPARE(view->palette().color(QPalette::Window),
                 OLTitleBarAccessoryView::paletteForAppearance(dark ? A::Dark : A::Light).color(QPalette::Window));
    }
};

QObject* createBannerTests() { return new BannerTests; }

#include "tst_banners.moc"
