// A new user's first runs, on the real windows under an X server: set up a database, quit,
// start again and unlock.

#include "AppDelegate.h"
#include "AppServices.h"
#include "CategoryListRows.h"
#include "EditWindowContent.h"
#include "EditWindowController.h"
#include "KFAccountTabViewController.h"
#include "KFWelcomeViewController.h"
#include "OLDocument.h"
#include "NoBiometry.h"
#include "OLLoginViewController.h"
#include "OLSetupViewController.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
class QuietServices final : public AppServices {
public:
    void runAlert(const QString& title, const QString&) override { alerts << title; }
    void presentError(const Error& error) override { alerts << error.localizedDescription(); }
    void terminate() override { ++terminations; }
    bool isHelperAgentRunning() override { return false; }
    void openUrl(const QUrl&) override {}
    QStringList alerts;
    int terminations = 0;
};

const QString MasterPassword = QStringLiteral("Plum-Harbour-Seventeen");

void saveScreenshot(QWidget* window, const QString& name) {
    QDir().mkpath(QStringLiteral(KEYLOFT_ARTIFACTS_DIR));
    QVERIFY(window->grab().save(QStringLiteral(KEYLOFT_ARTIFACTS_DIR "/%1.png").arg(name)));
}
} // namespace

class TestNewUser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useNoBiometry();
        AppDelegate::setupDefaults();
    }

    void setUpQuitAndUnlock() {
        {
            auto* services = new QuietServices;
            AppDelegate delegate{std::unique_ptr<AppServices>(services)};
            delegate.applicationWillFinishLaunching();
            delegate.applicationDidFinishLaunching();
            OLDocument* document = delegate.document();
            QVERIFY(document);
            QWidget* window = delegate.editWindow();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            EditWindowController* controller = delegate.editWindowController();
            QCOMPARE(controller->currentScreen(), EditWindowController::Screen::Setup);
            saveScreenshot(window, QStringLiteral("setup-welcome"));

            OLSetupViewController* setup = document->setupViewController();
            QTest::mouseClick(setup->accountTabViewController()->welcomeViewController()->skipButton(), Qt::LeftButton);
            QCOMPARE(setup->currentStep(), unsigned(OLSetupViewController::MasterPassword));
            QTest::keyClicks(setup->passwordField(), MasterPassword);
            QTest::keyClicks(setup->confirmationField(), MasterPassword);
            saveScreenshot(window, QStringLiteral("setup-password"));
            QVERIFY(setup->passwordButton()->isEnabled());
            QTest::mouseClick(setup->passwordButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(setup->currentStep() == OLSetupViewController::Statistics, 20000);
            saveScreenshot(window, QStringLiteral("setup-statistics"));
            setup->enableStatistics();
            setup->disablePasswordReview();
            QCOMPARE(controller->currentScreen(), EditWindowController::Screen::Content);
            QVERIFY(!delegate.isLocked());
            QVERIFY(services->alerts.isEmpty());
            // The first category is selected, so the sample entries are in sight.
            QCOMPARE(controller->content()->selectedCategoryRow(), int(CategoryListRows::FirstCategory));
            QVERIFY(controller->content()->countForEntriesList() > 0);
            QVERIFY(controller->content()->selectedEntry());
        }
        {
            AppDelegate delegate{std::make_unique<QuietServices>()};
            delegate.applicationWillFinishLaunching();
            delegate.applicationDidFinishLaunching();
            QWidget* window = delegate.editWindow();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            EditWindowController* controller = delegate.editWindowController();
            QCOMPARE(controller->currentScreen(), EditWindowController::Screen::Unlock);
            OLLoginViewController* login = delegate.document()->loginViewController();
            QTest::keyClicks(login->activeMasterPasswordField(), MasterPassword);
            saveScreenshot(window, QStringLiteral("unlock"));
            QSignalSpy finished(login, &OLLoginViewController::loginFinished);
            QTest::keyClick(login->activeMasterPasswordField(), Qt::Key_Return);
            QVERIFY(finished.wait(20000));
            QCOMPARE(finished.first().first().toBool(), true);
            QCOMPARE(controller->currentScreen(), EditWindowController::Screen::Content);
            QTRY_VERIFY(!delegate.isLocked());
            saveScreenshot(window, QStringLiteral("unlocked"));
        }
    }
};

QTEST_MAIN(TestNewUser)
#include "tst_newuser.moc"
