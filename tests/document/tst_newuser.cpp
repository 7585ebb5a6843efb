// A new user's first runs, on the real windows under an X server: set up a database, quit,
// start again and unlock.

#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "app/AppDelegate.h"
#include "support/LaunchedApp.h"
#include "mainwindow/CategoryListRows.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "sync/account/KFAccountTabViewController.h"
#include "sync/account/KFWelcomeViewController.h"
#include "document/OLDocument.h"
#include "support/KeyboardWalk.h"
#include "document/OLLoginViewController.h"
#include "document/OLSetupViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <QtTest>

namespace {

// Typed twice during setup and once more at the unlock screen. The second run can unlock only if
// the first one stored a database under this password.
const QString MasterPassword = QStringLiteral("Plum-Harbour-Seventeen");

// QVERIFY returns from this helper only, so a screenshot that cannot be saved marks the test as
// failed while the caller carries on with its steps.
void saveScreenshot(QWidget* window, const QString& name) {
    QVERIFY(TestSupport::saveScreenshot(window, QStringLiteral("%1.png").arg(name)));
}
} // namespace

class TestNewUser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LaunchedApp::prepare(); }

    // Each inner block owns one LaunchedApp. The end of the first block destroys it, which is the
    // quit, and the second block builds a new one that shares no objects with it, only what was
    // stored.
    void setUpQuitAndUnlock() {
        {
            LaunchedApp app;
            AppDelegate& delegate = app.delegate;
            OLDocument* document = delegate.document();
            QVERIFY(document);
            QWidget* window = delegate.editWindow();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            EditWindowController* controller = delegate.editWindowController();
            QCOMPARE(controller->currentScreen(), EditWindowController::Screen::Setup);
            saveScreenshot(window, QStringLiteral("setup-welcome"));

            OLSetupViewController* setup = document->setupViewController();
            // An address and Return: the service cannot be reached, and the message says how to
            // go on, in full and clear of the text above it.
            KFWelcomeViewController* welcome = setup->accountTabViewController()->welcomeViewController();
            // An exposed window need not be the active one, and the tab chain and the focus checks
            // depend on keyboard focus.
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            KeyboardWalk::verifyTabChain(welcome, welcome->emailField());
            QTest::keyClicks(welcome->emailField(), QStringLiteral("ann@example.org"));
            QTest::keyClick(welcome->emailField(), Qt::Key_Return);
            QTRY_VERIFY(welcome->errorLabel()->isVisible());
            // Showing the label changes the layout through posted events. They have to run before
            // the geometry below is read, or the checks would see the old positions.
            QApplication::processEvents();
            const QString message = welcome->errorLabel()->text();
            QVERIFY2(message.contains(QStringLiteral("could not be reached")), qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("Set Up Later")), qPrintable(message));
            QVERIFY(!message.contains(QStringLiteral("No sync key")));
            QLabel* error = welcome->errorLabel();
            // heightForWidth gives the height the wrapped text needs at the present width. If the
            // text needs 54 pixels and the label has 36, lines are cut off and this fails.
            QVERIFY(error->height() >= error->heightForWidth(error->width()));
            // geometry() is relative to the parent widget, so these comparisons hold only while
            // the label, the field and the buttons share one parent.
            QVERIFY(error->geometry().bottom() < welcome->continueButton()->geometry().top());
            QVERIFY(error->geometry().top() >= welcome->emailField()->geometry().bottom());
            QVERIFY(welcome->rect().contains(welcome->skipButton()->geometry()));
            QVERIFY(welcome->skipButton()->isVisible());
            saveScreenshot(window, QStringLiteral("setup-welcome-unreachable"));
            QTest::mouseClick(welcome->skipButton(), Qt::LeftButton);
            QCOMPARE(setup->currentStep(), unsigned(OLSetupViewController::MasterPassword));
            QTest::keyClicks(setup->passwordField(), MasterPassword);
            QTest::keyClicks(setup->confirmationField(), MasterPassword);
            saveScreenshot(window, QStringLiteral("setup-password"));
            // A click on a disabled button does nothing, so without this check the fault would
            // show only as a timeout in the wait for the next step.
            QVERIFY(setup->passwordButton()->isEnabled());
            QTest::mouseClick(setup->passwordButton(), Qt::LeftButton);
            // The step changes once the work started by the click is done, so the wait is 20
            // seconds instead of the five that the QTRY macros allow by default.
            QTRY_VERIFY_WITH_TIMEOUT(setup->currentStep() == OLSetupViewController::Statistics, 20000);
            saveScreenshot(window, QStringLiteral("setup-statistics"));
            // Return runs each step's default button: Continue, then Check My Passwords.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(setup->currentStep(), unsigned(OLSetupViewController::PasswordReview));
            // The focus widget can be null after a change of step, and keyClick needs a widget, so
            // the window takes the key in that case.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Return);
            QCOMPARE(controller->currentScreen(), EditWindowController::Screen::Content);
            QVERIFY(!delegate.isLocked());
            QVERIFY(app.services->record.alerts.isEmpty());
            // The first category is selected, so the sample entries are in sight.
            QCOMPARE(controller->content()->selectedCategoryRow(), int(CategoryListRows::FirstCategory));
            QVERIFY(controller->content()->countForEntriesList() > 0);
            QVERIFY(controller->content()->selectedEntry());
        }
        {
            // With the database of the first run in place, the same launch has to lead to the
            // Unlock screen instead of Setup.
            LaunchedApp app;
            AppDelegate& delegate = app.delegate;
            QWidget* window = delegate.editWindow();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            EditWindowController* controller = delegate.editWindowController();
            QCOMPARE(controller->currentScreen(), EditWindowController::Screen::Unlock);
            OLLoginViewController* login = delegate.document()->loginViewController();
            // The options button has nothing to show but the hidden recovery: it appears only
            // while Ctrl and Alt are held.
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            KeyboardWalk::verifyTabChain(login->loginView(), login->activeMasterPasswordField());
            QToolButton* options = login->loginOptionsPopupButton();
            QTRY_VERIFY(options->isHidden());
            // The modifier argument names the keys already held, so Alt goes down and up with Ctrl
            // set. The field sees Ctrl, Ctrl with Alt, Ctrl, then nothing, and the button must be
            // hidden again at the end.
            QTest::keyPress(login->activeMasterPasswordField(), Qt::Key_Control);
            QTest::keyPress(login->activeMasterPasswordField(), Qt::Key_Alt, Qt::ControlModifier);
            QTRY_VERIFY(!options->isHidden());
            QTest::keyRelease(login->activeMasterPasswordField(), Qt::Key_Alt, Qt::ControlModifier);
            QTest::keyRelease(login->activeMasterPasswordField(), Qt::Key_Control);
            QTRY_VERIFY(options->isHidden());
            QTest::keyClicks(login->activeMasterPasswordField(), MasterPassword);
            saveScreenshot(window, QStringLiteral("unlock"));
            // The spy has to exist before Return is pressed. wait() counts only an emission that
            // comes after it is called, so loginFinished must arrive from the event loop and not
            // from within the key press.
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

KEYLOFT_TEST_MAIN(TestNewUser)
#include "tst_newuser.moc"
