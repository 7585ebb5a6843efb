// The first-run set-up through its cloud step, on the real windows under an X server, with a
// cloud service that answers as the real one would.

#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "app/AppDelegate.h"
#include "support/LaunchedApp.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMField.h"
#include "mainwindow/EditWindowController.h"
#include "support/FakeCloudService.h"
#include "sync/account/KFAccountExistsWindowController.h"
#include "sync/account/KFAccountTabViewController.h"
#include "sync/account/KFCreateAccountViewController.h"
#include "sync/account/KFSuccessViewController.h"
#include "sync/account/KFWelcomeViewController.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "document/OLDocument.h"
#include "controls/OLMaskToggleView.h"
#include "document/OLSetupViewController.h"
#include "platform/foundation/UserDefaults.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// A failed QVERIFY returns from the function it stands in. Here that is this helper, so the test
// is marked as failed while the calling function carries on with its next step.
void saveScreenshot(QWidget* window, const QString& name) {
    QVERIFY(TestSupport::saveScreenshot(window, QStringLiteral("%1.png").arg(name)));
}

// Searches the whole widget tree below parent, not just its direct children, and compares the full
// text, so a mnemonic ampersand in a button's text would count. Returns nullptr when no button
// matches.
QPushButton* buttonTitled(QWidget* parent, const QString& title) {
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        if (button->text() == title)
            return button;
    return nullptr;
}
} // namespace

class TestCloudSetup : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot once before the test functions, so the preparation is done before a
    // LaunchedApp is built.
    void initTestCase() { LaunchedApp::prepare(); }

    // An address with an account: the sheet, cancelled. Another without one: the new account
    // is made, signed in, and once the database exists it is kept as an entry with a new sync
    // key.
    void createAccountDuringSetup() {
        // The test keeps its own reference to the service so that it can change the answers and
        // read the recorded calls while the session client uses it. It is installed before
        // LaunchedApp is built, so the application starts with it in place.
        auto service = std::make_shared<FakeCloudService>();
        MVSession::sharedSession().sessionClient().setCloudService(service);
        LaunchedApp app;
        AppDelegate& delegate = app.delegate;
        QWidget* window = delegate.editWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        OLSetupViewController* setup = delegate.document()->setupViewController();
        KFAccountTabViewController* tabs = setup->accountTabViewController();
        KFWelcomeViewController* welcome = tabs->welcomeViewController();
        // Simulated typing needs keyboard focus, and an X server grants activation some time after
        // the request, hence the wait.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));

        service->existsAnswer = {true, {}};
        QTest::keyClicks(welcome->emailField(), QStringLiteral("Old@Example.org"));
        QTest::keyClick(welcome->emailField(), Qt::Key_Return);
        // The answer arrives later, so the condition is polled. The pointer is tested first
        // because the accessor returns null while there is no sheet.
        QTRY_VERIFY(setup->accountExistsWindowController() && setup->accountExistsWindowController()->isVisible());
        QCOMPARE(service->taken(service->existsChecks), QStringList{QStringLiteral("old@example.org")});
        KFAccountExistsWindowController* sheet = setup->accountExistsWindowController();
        saveScreenshot(window, QStringLiteral("setup-account-exists"));
        QTest::mouseClick(buttonTitled(sheet, QStringLiteral("Cancel")), Qt::LeftButton);
        // After Cancel the accessor must return null again, so the sheet pointer taken above is
        // not used past this point.
        QTRY_VERIFY(!setup->accountExistsWindowController());
        QCOMPARE(tabs->selectedTabViewItemIndex(), int(KFAccountTabViewController::Welcome));
        QVERIFY(welcome->continueButton()->isEnabled());

        service->existsAnswer = {false, {}};
        // setText replaces the content, whereas keyClicks would add to what the field already
        // holds.
        welcome->emailField()->setText(QStringLiteral("new@example.org"));
        QTest::mouseClick(welcome->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(tabs->selectedTabViewItemIndex(), int(KFAccountTabViewController::CreateAccount));
        KFCreateAccountViewController* create = tabs->createAccountViewController();
        QCOMPARE(create->emailField()->text(), QStringLiteral("new@example.org"));
        QVERIFY(!create->skipButton()->isHidden());
        QTest::keyClicks(create->firstNameField(), QStringLiteral("Nia"));
        QTest::keyClicks(create->lastNameField(), QStringLiteral("Park"));
        create->tosCheckboxButton()->setChecked(true);
        // The test types no account password: it takes the one the field already holds and looks
        // for it later among the values of the kept entry.
        const QString accountPassword = create->maskToggleView()->activeTextField()->text();
        saveScreenshot(window, QStringLiteral("setup-create-account"));
        QTest::mouseClick(create->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(tabs->selectedTabViewItemIndex(), int(KFAccountTabViewController::Success));
        // Inside the set-up the pane makes no key: there is no database yet.
        KFSuccessViewController* success = tabs->successViewController();
        QVERIFY(success->syncKeyInfoLabel()->isVisible());
        QVERIFY(success->continueSetupButton()->isVisible());
        // The set-up holds the new user until there is a database to store it in. Once the
        // Statistics step is reached this must be null again.
        QCOMPARE(setup->cloudUserToPersist()->email, QStringLiteral("new@example.org"));
        saveScreenshot(window, QStringLiteral("setup-cloud-success"));
        QTest::mouseClick(success->continueSetupButton(), Qt::LeftButton);
        // Compared without polling, so the click must have changed the step by the time it
        // returns. The cast gives both sides of QCOMPARE the same type.
        QCOMPARE(setup->currentStep(), unsigned(OLSetupViewController::MasterPassword));
        QCOMPARE(OLSetupViewController::abortLocationName(), QStringLiteral("subscription"));

        const QString masterPassword = QStringLiteral("Juniper-Ferry-Ninety");
        QTest::keyClicks(setup->passwordField(), masterPassword);
        QTest::keyClicks(setup->confirmationField(), masterPassword);
        QTest::mouseClick(setup->passwordButton(), Qt::LeftButton);
        // Making the database may take longer than the five seconds QTRY_VERIFY allows, so this
        // step gets twenty.
        QTRY_VERIFY_WITH_TIMEOUT(setup->currentStep() == OLSetupViewController::Statistics, 20000);
        QVERIFY(!setup->cloudUserToPersist());
        // Entries are collected rather than searched for the first match, so that an account
        // stored twice fails the test as well.
        QList<DMEntryPtr> kept;
        for (const DMEntryPtr& entry : DMEntry::getEntries())
            if (entry->name() == QLatin1String("Keyloft Cloud"))
                kept << entry;
        QCOMPARE(kept.size(), 1);
        kept.first()->loadAssociations();
        QStringList values;
        for (const DMFieldPtr& field : kept.first()->fields())
            values << field->value();
        QVERIFY2(values.contains(QStringLiteral("new@example.org")) && values.contains(accountPassword),
                 qPrintable(values.join(u',')));
        // The key must be known in two places, to the session's key helper and to the shared sync
        // configuration.
        QVERIFY(MVSessionSyncKeyHelper().syncKeyExists());
        QVERIFY(KeyloftSyncState::sharedState().syncConfiguration().hasSyncKey());
        QCOMPARE(UserDefaults::standard().stringForKey(QStringLiteral("OLSyncTypePreferenceKey")),
                 QStringLiteral("OLSyncTypeMorvane"));
        QVERIFY(app.services->record.alerts.isEmpty());
        // The shared session outlives this function, so the fake is taken out of it at the end.
        MVSession::sharedSession().sessionClient().setCloudService(nullptr);
    }
};

KEYLOFT_TEST_MAIN(TestCloudSetup)
#include "tst_cloudsetup.moc"
