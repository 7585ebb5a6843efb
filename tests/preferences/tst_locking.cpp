/*
 * Drives the locking preferences pane by clicking its real widgets, then checks what reached the
 * auto-lock configuration, the database, the user defaults, the secret store and the clipboard.
 * One database is created and opened for the whole run, while init() gives every test fresh
 * defaults, reminders, secret store and fingerprint reader and resets the auto-lock values. The
 * pane reaches the auto-lock settings through the shared delegate, and the secret store and reader
 * through the shared biometric configuration, so those must be in place before makePane(). Results
 * that may arrive after a click returns are polled with the QTRY macros; plain checks demand that
 * the work is already done.
 */
#include "support/TestMain.h"
#include "platform/datamodel/DMPreferences.h"
#include "platform/bioauth/FingerprintVerifier.h"
#include "support/ScriptedFingerprintVerifier.h"
#include "util/KeyloftPaths.h"
#include "platform/bioauth/MVBioAuthConfiguration.h"
#include "platform/bioauth/MVBioAuthStatus.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "support/MemorySecretStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "app/OLAppPreferencesDelegate.h"
#include "app/OLAutolockConfiguration.h"
#include "preferences/OLLockingPreferenceViewController.h"
#include "preferences/OLScreenDisplayHelper.h"
#include "platform/corekeyloft/PasswordReminderManager.h"
#include "PreferencesFixture.h"
#include "platform/sealbase/SealbaseManager.h"
#include "support/TestDatabase.h"
#include "platform/foundation/UserDefaults.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
const QString Password = QStringLiteral("correct horse battery staple");

// Global because qInstallMessageHandler takes a plain function pointer, which cannot carry
// captured state.
QStringList g_logged;
void recordLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_logged << message;
}
} // namespace

// The Locking pane over an open test database, the application's own auto-lock
// configuration, an in-memory keyring and a scripted fingerprint reader.
class TestLockingPane : public QObject {
    Q_OBJECT
private:
    // Holds both the test database and prefs.conf. Declared first, so it is destroyed last and the
    // directory outlives the objects that use files in it.
    QTemporaryDir m_dir;
    OLAutolockConfiguration m_configuration;
    // Built from m_configuration, which is why a test can read a change made in the pane directly
    // from m_configuration.
    std::unique_ptr<OLAppPreferencesDelegate> m_app;
    // Shared with the biometric configuration, so the test can inspect or preload the very store
    // the pane works on.
    std::shared_ptr<MemorySecretStore> m_store;
    std::shared_ptr<ScriptedFingerprintVerifier> m_fingerprint;
    std::unique_ptr<UserDefaults> m_defaults;
    // Takes a raw pointer to m_defaults, so it must be destroyed before it; the declaration order
    // and init() both see to that.
    std::unique_ptr<PasswordReminderManager> m_reminders;

    // The pane gets raw pointers to the defaults and reminders of the current test. Tests keep it
    // in a local variable, so it is gone before the next init() replaces them.
    std::unique_ptr<OLLockingPreferenceViewController> makePane() {
        auto pane = std::make_unique<OLLockingPreferenceViewController>(nullptr, m_defaults.get(), m_reminders.get());
        pane->show();
        return pane;
    }
    // Reads the value from the database and not from m_configuration, so a test can tell a saved
    // setting from one merely changed in memory. Values come back as text, for example "300".
    static QString row(const QString& name) {
        return DMPreferences(SealbaseManager::sharedManager())
            .value(KeyloftPaths::applicationIdentifier(), name)
            .toString();
    }
    // The callback writes to a local by reference, so this relies on the store calling back before
    // readSecret returns. Any status but success gives an empty string, which lets QTRY_COMPARE
    // keep polling until the password is there.
    QString keptPassword() const {
        QString kept;
        m_store->readSecret(OLTouchIDKeychainAccountName, [&](int status, SecureBytes secret) {
            if (status == MVBioAuthStatusSuccess)
                kept = secret.toString();
        });
        return kept;
    }
    // Puts an item in the store without going through the pane, to set up a test that starts with
    // a password already kept.
    void keepPassword(const QString& password) {
        m_store->writeSecret(OLTouchIDKeychainAccountName, SecureBytes::fromString(password), [](int) {});
    }

private slots:
    void initTestCase() {
        const QString path = makeTestDatabase(m_dir, Password);
        QVERIFY(!path.isEmpty());
        SealbaseManager::sharedManager()->setDatabaseUrl(QUrl::fromLocalFile(path));
        QVERIFY(SealbaseManager::sharedManager()->openKeyloftDatabaseWithPassword(Password));
        m_app = std::make_unique<OLAppPreferencesDelegate>(m_configuration);
        OLPreferencesDelegate::setShared(m_app.get());
    }
    // The shared delegate pointer is cleared here, while m_app still exists, so nothing can reach
    // it once the members are destroyed.
    void cleanupTestCase() {
        OLPreferencesDelegate::setShared(nullptr);
        SealbaseManager::sharedManager()->reallyCloseDatabase();
    }
    void init() {
        // The reminder manager points into the defaults, so it goes first. Both are gone before
        // prefs.conf is removed, and the new UserDefaults then starts without values stored by an
        // earlier test.
        m_reminders.reset();
        m_defaults.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("prefs.conf")));
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("prefs.conf")));
        m_defaults->registerDefaults({{OLTouchIDEnabledKey, false}});
        m_reminders = std::make_unique<PasswordReminderManager>(m_defaults.get());
        // A new store and reader each time mean that no secret, scripted failure or verification
        // count carries over from the previous test.
        m_store = std::make_shared<MemorySecretStore>();
        m_fingerprint = std::make_shared<ScriptedFingerprintVerifier>();
        MVBioAuthConfiguration::sharedConfiguration().setSecretStore(m_store);
        MVBioAuthConfiguration::sharedConfiguration().setFingerprintVerifier(m_fingerprint);
        // An empty override undoes the closed lid set by closedLidAsksForNoFingerprint().
        OLScreenDisplayHelper::setBuiltInDisplayActiveOverride({});
        m_configuration.setEnabled(true);
        m_configuration.setTimerInterval(300.0f);
        // enablingWithoutAnOpenDatabaseStoresNothing() leaves the database closed, so it is opened
        // again for the tests that follow.
        if (!SealbaseManager::sharedManager()->isOpen())
            QVERIFY(SealbaseManager::sharedManager()->openKeyloftDatabaseWithPassword(Password));
    }

    void intervalListSelectsTheStoredInterval_data() {
        QTest::addColumn<float>("stored");
        QTest::addColumn<int>("selected");
        QTest::newRow("1 minute") << 60.0f << 0;
        QTest::newRow("5 minutes") << 300.0f << 2;
        QTest::newRow("1 hour") << 3600.0f << 6;
        // An interval that is not in the list must select nothing, index -1, rather than the
        // nearest entry. The 300.5 row would wrongly match 300 if the comparison dropped the
        // fraction.
        QTest::newRow("301 seconds") << 301.0f << -1;
        QTest::newRow("a fraction off") << 300.5f << -1;
    }
    void intervalListSelectsTheStoredInterval() {
        QFETCH(float, stored);
        QFETCH(int, selected);
        m_configuration.setTimerInterval(stored);
        auto pane = makePane();
        QCOMPARE(pane->timerIntervals().size(), 7);
        QCOMPARE(pane->timerIntervalButton()->count(), 7);
        QCOMPARE(pane->timerIntervalButton()->currentIndex(), selected);
        if (selected < 0)
            QVERIFY(pane->selectedTimerInterval().isEmpty());
        else
            QCOMPARE(pane->selectedTimerInterval().value("Number").toFloat(), stored);
        // Showing the pane selects nothing else and leaves the stored interval in force.
        QCOMPARE(m_configuration.timerInterval(), stored);
    }

    void intervalListIsTheUsualChoices() {
        auto pane = makePane();
        QList<int> seconds;
        for (const QVariant& entry : pane->timerIntervals()) {
            seconds << entry.toMap().value("Number").toInt();
            QVERIFY(!entry.toMap().value("Title").toString().isEmpty());
        }
        // The order matters as well as the values, since other tests use positions in this list:
        // 300 is index 2, 900 is index 4 and 3600 is index 6.
        QCOMPARE(seconds, (QList<int>{60, 120, 300, 600, 900, 1800, 3600}));
    }

    void autolockToggleIsSavedIntoTheDatabase() {
        StatisticsRecorder statistics;
        auto pane = makePane();
        QVERIFY(pane->enableAutolockButton()->isChecked());
        QVERIFY(pane->timerIntervalButton()->isEnabled());
        // Showing the pane has already posted action 22; dropping it leaves only what the clicks
        // below cause.
        statistics.names.clear();

        pane->enableAutolockButton()->click();
        QVERIFY(!m_configuration.isEnabled());
        QCOMPARE(row(OLAutolockConfiguration::dbStorageKeyIsEnabled()), QStringLiteral("0"));
        // Switching auto-lock off must keep the interval, so that 300 is still there when it is
        // switched on again.
        QCOMPARE(row(OLAutolockConfiguration::dbStorageKeyTimerDuration()), QStringLiteral("300"));
        QVERIFY(!pane->timerIntervalButton()->isEnabled());
        // Only switching on is reported: this click posts nothing, the next one posts action 23.
        QVERIFY(statistics.names.isEmpty());

        pane->enableAutolockButton()->click();
        QVERIFY(m_configuration.isEnabled());
        QCOMPARE(row(OLAutolockConfiguration::dbStorageKeyIsEnabled()), QStringLiteral("1"));
        QVERIFY(pane->timerIntervalButton()->isEnabled());
        QCOMPARE(statistics.names, QStringList{StatisticsRecorder::action(23)});
        // Only names was cleared above, not objects, so the newest entry is taken.
        const QVariantMap settings = statistics.objects.last();
        QCOMPARE(settings.value("action").toString(), MVStatisticsMessenger::nameForStatisticsAction(23));
        QCOMPARE(settings.value("timer_interval").toInt(), 300);
        QCOMPARE(settings.value("autolock_enabled").toBool(), true);
    }

    void paneShowsTheConfigurationEachTime() {
        StatisticsRecorder statistics;
        auto pane = makePane();
        QCOMPARE(statistics.names, QStringList{StatisticsRecorder::action(22)});
        pane->hide();
        // Changed behind the pane's back while it is hidden; the pane has to read the
        // configuration again on its next show instead of keeping the old widget state.
        m_configuration.setEnabled(false);
        pane->show();
        QVERIFY(!pane->enableAutolockButton()->isChecked());
        QVERIFY(!pane->timerIntervalButton()->isEnabled());
        // One action per show: the first on makePane(), the second on this show.
        QCOMPARE(statistics.names.size(), 2);
    }

    void chosenIntervalIsSavedIntoTheDatabase() {
        auto pane = makePane();
        pane->timerIntervalButton()->setCurrentIndex(4);
        // Qt emits activated only when the user picks an entry, not for setCurrentIndex, so the
        // signal is sent by hand. Index 4 is 900 seconds.
        emit pane->timerIntervalButton()->activated(4);
        QCOMPARE(m_configuration.timerInterval(), 900.0f);
        QCOMPARE(row(OLAutolockConfiguration::dbStorageKeyTimerDuration()), QStringLiteral("900"));
        QCOMPARE(row(OLAutolockConfiguration::dbStorageKeyIsEnabled()), QStringLiteral("1"));
    }

    void reminderChoiceIsStored() {
        m_reminders->setInterval(14);
        auto pane = makePane();
        QComboBox* popUp = pane->reminderIntervalButton();
        QCOMPARE(popUp->count(), int(pane->passwordReminders().size()));
        QCOMPARE(pane->selectedPasswordReminder().interval, 14);
        QCOMPARE(popUp->currentData().toInt(), 14);
        // Looks the entry up by its data, the interval in days, so the test does not depend on the
        // entry's label or position.
        const int monthly = popUp->findData(30);
        QVERIFY(monthly >= 0);
        popUp->setCurrentIndex(monthly);
        emit popUp->activated(monthly);
        QCOMPARE(m_reminders->interval(), 30);
        QCOMPARE(m_reminders->currentReminder().interval, 30);
    }

    void reminderIsDueAfterItsInterval_data() {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("daysLater");
        QTest::addColumn<bool>("due");
        // An interval of 0 turns the reminder off, however many days pass. For other intervals the
        // boundary counts as due: with 7 days, day 6 is too early and day 7 is due.
        QTest::newRow("never") << 0 << 400 << false;
        QTest::newRow("a day early") << 7 << 6 << false;
        QTest::newRow("on the day") << 7 << 7 << true;
        QTest::newRow("later") << 14 << 20 << true;
    }
    void reminderIsDueAfterItsInterval() {
        QFETCH(int, interval);
        QFETCH(int, daysLater);
        QFETCH(bool, due);
        const QDateTime typed(QDate(2026, 3, 1), QTime(9, 0));
        m_reminders->setInterval(interval);
        // Must run before updateReminderDate(): without a recorded date nothing is due, even in
        // the rows that expect true afterwards.
        QVERIFY(!m_reminders->isReminderDatePassed(typed.addDays(daysLater))); // no typed unlock yet
        m_reminders->updateReminderDate(typed);
        QCOMPARE(m_reminders->isReminderDatePassed(typed.addDays(daysLater)), due);
    }

    void enablingBiometricLoginKeepsThePasswordInTheKeyring_data() {
        QTest::addColumn<bool>("itemExists");
        QTest::newRow("no item yet") << false;
        QTest::newRow("an old item") << true;
    }
    void enablingBiometricLoginKeepsThePasswordInTheKeyring() {
        QFETCH(bool, itemExists);
        if (itemExists)
            keepPassword(QStringLiteral("an older password"));
        // One scripted answer, 0, for the one alert expected on enabling.
        ScriptedAlerts alerts({0});
        StatisticsRecorder statistics;
        auto pane = makePane();
        pane->touchIDPreferenceButton()->click();
        // With an old item in place this also proves that the older password was replaced, not
        // kept.
        QTRY_COMPARE(keptPassword(), Password);
        QCOMPARE(alerts.titles(), QStringList{QStringLiteral("Touch ID Isn't Forever")});
        QVERIFY(pane->touchIDPreferenceButton()->isChecked());
        QVERIFY(m_defaults->boolForKey(OLTouchIDEnabledKey));
        // Uses contains because showing the pane has posted an action of its own.
        QVERIFY(statistics.names.contains(StatisticsRecorder::action(2)));
        // Stored without a fingerprint check; only reading it needs one.
        QCOMPARE(m_fingerprint->verifications, 0);
    }

    void failedEnableLeavesBiometricLoginOff_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("errorShown");
        // A cancelled attempt ends silently, so only the first alert is seen. A refusal adds an
        // error alert, which makes two.
        QTest::newRow("cancelled") << int(MVBioAuthStatusUserCancelled) << false;
        QTest::newRow("refused") << int(MVBioAuthStatusInteractionNotAllowed) << true;
    }
    void failedEnableLeavesBiometricLoginOff() {
        QFETCH(int, status);
        QFETCH(bool, errorShown);
        // Set before the click, so that writing the password to the store is what fails.
        m_store->failWithStatus = status;
        ScriptedAlerts alerts({0});
        auto pane = makePane();
        pane->touchIDPreferenceButton()->click();
        QTRY_VERIFY(!pane->touchIDPreferenceButton()->isChecked());
        QVERIFY(!m_defaults->boolForKey(OLTouchIDEnabledKey));
        // Gives a late error alert time to appear; without the wait the cancelled case could pass
        // before an unwanted second alert came up.
        QTest::qWait(20);
        QCOMPARE(alerts.titles().size(), errorShown ? 2 : 1);
    }

    void enablingWithoutAnOpenDatabaseStoresNothing() {
        SealbaseManager::sharedManager()->reallyCloseDatabase();
        // Closing alone is not enough for this test: the manager's cached password is emptied too,
        // so that the pane has no password to store.
        SealbaseManager::sharedManager()->setCachedPassword(QString());
        ScriptedAlerts alerts({0});
        auto pane = makePane();
        pane->touchIDPreferenceButton()->click();
        QTRY_VERIFY(!pane->touchIDPreferenceButton()->isChecked());
        QVERIFY(!m_defaults->boolForKey(OLTouchIDEnabledKey));
        QVERIFY(!m_store->contains(OLTouchIDKeychainAccountName));
        QTRY_COMPARE(alerts.titles().size(), 2);
    }

    void disablingBiometricLoginRemovesTheItem_data() {
        QTest::addColumn<bool>("itemExists");
        QTest::newRow("item kept") << true;
        // Switching off must also work when there is nothing to delete, and without showing an
        // error.
        QTest::newRow("no item") << false;
    }
    void disablingBiometricLoginRemovesTheItem() {
        QFETCH(bool, itemExists);
        if (itemExists)
            keepPassword(Password);
        // Set before the pane is made, so that the checkbox starts checked and the click below
        // switches it off.
        m_defaults->setBool(OLTouchIDEnabledKey, true);
        ScriptedAlerts alerts;
        auto pane = makePane();
        QVERIFY(pane->touchIDPreferenceButton()->isChecked());
        pane->touchIDPreferenceButton()->click();
        // Checked without polling: the item must be gone by the time click() returns.
        QVERIFY(!m_store->contains(OLTouchIDKeychainAccountName));
        QVERIFY(!m_defaults->boolForKey(OLTouchIDEnabledKey));
        QTest::qWait(20);
        QVERIFY(alerts.titles().isEmpty());
    }

    void unavailableBiometryDisablesItsControls() {
        // Set before the pane is shown, since the pane's controls are checked right after. The
        // reminder list is disabled along with the fingerprint controls, while auto-lock stays
        // usable.
        m_fingerprint->unavailable =
            Error(MVBiometryErrorDomain, MVBiometryErrorNotAvailable, QStringLiteral("No fingerprint reader"));
        auto pane = makePane();
        QVERIFY(!pane->touchIDPreferenceButton()->isEnabled());
        QVERIFY(!pane->retrievePasswordButton()->isEnabled());
        QVERIFY(!pane->reminderIntervalButton()->isEnabled());
        QVERIFY(pane->enableAutolockButton()->isEnabled());
    }

    void retrievedPasswordIsShownAfterTheFingerprintCheck() {
        keepPassword(Password);
        auto pane = makePane();
        pane->retrievePasswordButton()->click();
        QTRY_VERIFY(pane->retrievedPasswordAlert());
        QCOMPARE(m_fingerprint->verifications, 1);
        QCOMPARE(m_fingerprint->lastPrompt, QStringLiteral("Retrieve your Keyloft password from the Secure Enclave"));
        QMessageBox* box = pane->retrievedPasswordAlert();
        QCOMPARE(box->text(), QStringLiteral("Retrieved Password"));
        QCOMPARE(box->informativeText(), Password);
        QStringList buttons;
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        QVERIFY(buttons.contains("Dismiss") && buttons.contains("Copy"));

        // Copy has to put the password on the clipboard and also dismiss the alert.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Copy"))
                button->click();
        QTRY_VERIFY(!pane->retrievedPasswordAlert());
        QCOMPARE(QGuiApplication::clipboard()->text(), Password);
        // Takes the password off the clipboard again; retrievedPasswordIsWipedOnLockAndOnClose()
        // later checks that it is not there.
        MVEraseboard::sharedEraseboard().clearOwnValue();
    }

    void retrievedPasswordIsWipedOnLockAndOnClose_data() {
        QTest::addColumn<bool>("lock");
        QTest::newRow("application locks") << true;
        QTest::newRow("pane hidden") << false;
    }
    void retrievedPasswordIsWipedOnLockAndOnClose() {
        QFETCH(bool, lock);
        keepPassword(Password);
        auto pane = makePane();
        pane->retrievePasswordButton()->click();
        QTRY_VERIFY(pane->retrievedPasswordAlert());
        // A QPointer turns null when the box is deleted, so it can be tested after the pane has
        // let go of it.
        QPointer<QMessageBox> box = pane->retrievedPasswordAlert();
        QCOMPARE(box->informativeText(), Password);
        if (lock)
            NotificationCenter::defaultCenter().post(QStringLiteral("OLApplicationWillLockNotification"));
        else
            pane->hide();
        // No polling here: the text must be wiped before the notification or hide() returns. The
        // box itself may be deleted a little later, so until then it has to be empty and hidden.
        QVERIFY(!pane->retrievedPasswordAlert());
        QVERIFY(!box || (box->informativeText().isEmpty() && !box->isVisible()));
        QTRY_VERIFY(!box); // and the box is gone
        QVERIFY(QGuiApplication::clipboard()->text() != Password);
    }

    void retrievalStopsQuietlyOrWithAnError_data() {
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("alerts");
        QTest::newRow("cancelled") << int(FingerprintVerifier::Verdict::Cancelled) << 0;
        QTest::newRow("no match") << int(FingerprintVerifier::Verdict::NoMatch) << 1;
    }
    void retrievalStopsQuietlyOrWithAnError() {
        QFETCH(int, verdict);
        QFETCH(int, alerts);
        keepPassword(Password);
        // The test data carries the verdict as an int, so it is cast back to the enum here.
        m_fingerprint->verdict = FingerprintVerifier::Verdict(verdict);
        ScriptedAlerts answered;
        auto pane = makePane();
        pane->retrievePasswordButton()->click();
        QTRY_COMPARE(m_fingerprint->verifications, 1);
        // The check being counted does not mean its outcome has been handled; the wait leaves time
        // for an alert or a password box to appear.
        QTest::qWait(20);
        QVERIFY(!pane->retrievedPasswordAlert());
        QCOMPARE(answered.titles().size(), alerts);
    }

    void closedLidAsksForNoFingerprint() {
        keepPassword(Password);
        // Reports the built-in display as off, which the pane takes as a closed lid. It must then
        // stop before the reader is asked, so the verification count stays 0.
        OLScreenDisplayHelper::setBuiltInDisplayActiveOverride([] { return false; });
        ScriptedAlerts answered;
        auto pane = makePane();
        pane->retrievePasswordButton()->click();
        QCOMPARE(answered.titles(), QStringList{QStringLiteral("Your Macbook's screen lid is closed")});
        QCOMPARE(m_fingerprint->verifications, 0);
        QVERIFY(!pane->retrievedPasswordAlert());
    }

    void thePasswordIsNeverLogged() {
        g_logged.clear();
        // Switches on every keyloft category, debug messages included, so that messages normally
        // filtered out are searched too.
        QLoggingCategory::setFilterRules(QStringLiteral("keyloft.*=true"));
        const QtMessageHandler previous = qInstallMessageHandler(recordLog);
        {
            // The inner scope destroys the pane while recordLog is still installed, so messages
            // logged during hiding and teardown are recorded as well.
            ScriptedAlerts alerts({0});
            auto pane = makePane();
            pane->touchIDPreferenceButton()->click();
            QTRY_COMPARE(keptPassword(), Password);
            pane->retrievePasswordButton()->click();
            QTRY_VERIFY(pane->retrievedPasswordAlert());
            pane->hide();
        }
        qInstallMessageHandler(previous);
        // Shows that the recording worked; with an empty log the search below would pass without
        // proving anything.
        QVERIFY(g_logged.contains(QStringLiteral("Keychain item for login preference successfully added")));
        for (const QString& line : std::as_const(g_logged))
            QVERIFY2(!line.contains(Password), qPrintable(line));
    }
};

KEYLOFT_TEST_MAIN(TestLockingPane)
#include "tst_locking.moc"
