#include "support/ScriptedPrompts.h"
#include "support/TestMain.h"
#include "platform/corekeyloft/MVSessionSyncKeyCryptInfo.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/corekeyloft/MVSyncKeyFile.h"
#include "synckey/handover/OLBackupSyncKeyLandingViewController.h"
#include "synckey/OLBackupSyncKeyReminder.h"
#include "synckey/OLCompletedSyncKeyOnBoardingLandingViewController.h"
#include "synckey/OLOnBoardThisDeviceLandingViewController.h"
#include "synckey/OLOnBoardThisDeviceWindowController.h"
#include "synckey/OLQRScanPasswordViewController.h"
#include "synckey/OLRescueCodeLandingViewController.h"
#include "synckey/OLSyncKeyCapturedViewController.h"
#include "synckey/OLSyncKeyCoordinators.h"
#include "synckey/OLSyncKeyImportFileViewController.h"
#include "support/SyncHome.h"
#include "platform/foundation/UserDefaults.h"
#include "support/WizardTestSupport.h"

#include "ui_OLOnBoardThisDeviceLandingViewController.h"
#include "ui_OLQRScanPasswordViewController.h"
#include "ui_OLSyncKeyImportFileViewController.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <ctime>

namespace {
// A wizard of plain pages, for the framework's own rules.
class Page : public OLNavigationContentViewController {
public:
    explicit Page(QString title, QWidget* parent = nullptr)
        : OLNavigationContentViewController(parent), m_title(std::move(title)) {}
    QString displayTitle() const override { return m_title; }

private:
    QString m_title;
};

class Coordinator : public OLNavigationCoordinatorViewController {
public:
    using OLNavigationCoordinatorViewController::OLNavigationCoordinatorViewController;
    // Read when the landing page is made, which happens after construction, so a test can still
    // change it between creating the coordinator and giving it the window.
    QString landingTitle = QStringLiteral("First");

protected:
    OLNavigationContentViewController* makeLandingViewController() override { return new Page(landingTitle, this); }
};

// Keeps the argument of each call in order, so one comparison with a list checks both how often
// the window reported and what it passed on.
class Delegate : public OLOnBoardThisDeviceWindowDelegate {
public:
    QList<bool> calls;
    void completedOnBoardingThisDeviceAndSyncAfter(bool syncAfter) override { calls.append(syncAfter); }
};

} // namespace

class TestSyncKeyWizard : public QObject {
    Q_OBJECT

private:
    // Shared by the test functions and deleted with the test object, so files written here need
    // names that differ from test to test.
    QTemporaryDir m_dir;

private slots:
    // Runs once before the first test function, so code that looks up the XDG directories finds
    // these folders instead of the developer's own settings and data.
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        // A low iteration count keeps the many encryptions and decryptions fast. It is a static
        // setting and stays in force for the whole program.
        MVSessionSyncKeyCryptInfo::setIterationsForTesting(1000);
    }
    // QtTest calls this after each test function, also when a failed check returned early. By then
    // the SyncHome and the alerts of that test are destroyed, so the static pointers to them must
    // not survive into the next one.
    void cleanup() {
        OLOnBoardThisDeviceNavigationContentViewController::setSessionManagerForTesting(nullptr);
        Prompts::install(nullptr);
    }

    // The first coordinator's stack grows to First, Second, Third, is left alone while another
    // coordinator holds the window, and is then emptied page by page until the window closes.
    void pagesPushPopAndHandOver() {
        std::unique_ptr<QWidget> window(OLNavigationCoordinatorViewController::makeWizardWindow());
        auto* first = new Coordinator(window.get());
        OLNavigationCoordinatorViewController::setContentViewController(window.get(), first);
        window->show();
        QCOMPARE(first->navigationStack().size(), 1);
        QCOMPARE(first->titleLabel()->text(), QStringLiteral("First"));
        QVERIFY(first->helpButton()->isHidden()); // no help address

        bool done = false;
        auto* second = new Page(QStringLiteral("Second"));
        // Without animation the completion handler runs inside the call, so a plain check is
        // enough and no event loop is needed.
        first->pushViewController(second, false, [&] { done = true; });
        QVERIFY(done); // before the push returned
        QCOMPARE(first->titleLabel()->text(), QStringLiteral("Second"));

        done = false;
        QElapsedTimer clock;
        clock.start();
        auto* third = new Page(QStringLiteral("Third"));
        third->setHelpURL(QUrl(QStringLiteral("https://help.keyloft.example.org/sync")));
        first->pushViewController(third, true, [&] { done = true; });
        // An animated push returns before its handler has run. QTRY_VERIFY then turns the event
        // loop, without which the transition could not end.
        QVERIFY(!done);
        QTRY_VERIFY(done);
        // The clock was started before the push, so it covers the whole transition. The 20 ms of
        // slack allow for a timer that fires slightly early.
        QVERIFY(clock.elapsed() >= OLNavigationCoordinatorViewController::TransitionMilliseconds - 20);
        // Pages are looked for as direct children of the container. Hidden ones count too, so this
        // asks only for at least one and leaves visibility to the next check.
        QCOMPARE(first->containerView()->findChildren<Page*>(QString(), Qt::FindDirectChildrenOnly).size() >= 1, true);
        QVERIFY(third->isVisible() && !second->isVisible());

        // Help opens the page's address and reports action 107 with it.
        QList<QUrl> opened;
        QList<QVariantMap> posted;
        // Takes the place of the real opener, so the click is recorded here instead of starting a
        // browser.
        OLNavigationCoordinatorViewController::setURLOpenerForTesting([&](const QUrl& url) { opened.append(url); });
        MVStatisticsMessenger::sharedMessenger().setDelivery([&](const QVariantMap& m, int) { posted.append(m); });
        QVERIFY(first->helpButton()->isVisible());
        first->helpButton()->click();
        QCOMPARE(opened, QList<QUrl>{third->helpURL()});
        // value(0) gives an empty map when nothing was posted, so a missing message fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(posted.value(0).value(QStringLiteral("URL")).toString(), third->helpURL().toString());
        QCOMPARE(posted.value(0).value(QStringLiteral("action")).toString(),
                 MVStatisticsMessenger::nameForStatisticsAction(107));
        // The delivery and the opener hold references to the local lists, so both have to be taken
        // out before this function returns.
        MVStatisticsMessenger::sharedMessenger().setDelivery({});
        OLNavigationCoordinatorViewController::setURLOpenerForTesting({});

        // Hand-over: the new coordinator shows its landing page; Back there hands the window back as it was.
        auto* other = new Coordinator(window.get());
        // Has to come before the hand-over, which makes the landing page and reads the title.
        other->landingTitle = QStringLiteral("Other");
        first->changeToNavCoordinator(other);
        QCOMPARE(OLNavigationCoordinatorViewController::contentViewController(window.get()), other);
        QCOMPARE(other->previousNavCoordinator(), first);
        QCOMPARE(other->titleLabel()->text(), QStringLiteral("Other"));
        // With Cancel shown, a page asking for Back does not bring it.
        other->setDisplayCancelButton(true);
        // The appearance hooks are called by hand, coordinator first and then its page, to repeat
        // the moment when a page asks for its buttons. Cancel has to win over Back in that order
        // too.
        other->viewWillAppear();
        other->landingViewController()->viewWillAppear();
        QVERIFY(other->backButton()->isHidden());
        QVERIFY(other->cancelButton()->isVisible());
        // The landing page is the only one on this stack, so Back has nothing to pop and turns to
        // the previous coordinator instead.
        other->back();
        QTRY_COMPARE(OLNavigationCoordinatorViewController::contentViewController(window.get()), first);
        // First, Second and Third are all still there: the hand-over neither popped nor rebuilt
        // the pages of the coordinator that gave the window away.
        QCOMPARE(first->navigationStack().size(), 3);
        QCOMPARE(first->titleLabel()->text(), QStringLiteral("Third"));

        done = false;
        first->popTopViewController([&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(first->topViewController(), second);
        // The first call goes from Second to First. There is no wait before the next call, so the
        // stack must already have First on top when it runs, whatever the transition is doing.
        first->back();
        first->back(); // the last page of the first coordinator: the window closes
        QTRY_VERIFY(!window->isVisible());
    }

    void reminderCountsLocalCalendarDays() {
        // The expected dates depend on one zone's clock changes, so the zone is fixed. tzset makes
        // the C library read the changed variable.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        UserDefaults defaults(m_dir.filePath(QStringLiteral("reminder.conf")));
        // Summer time starts on 29 March 2026: 14 days hold one hour less, and the time of day stays.
        const QDateTime before(QDate(2026, 3, 20), QTime(10, 0), Qt::LocalTime);
        OLBackupSyncKeyReminder::setupReminder(defaults, before);
        QDateTime due = OLBackupSyncKeyReminder::reminderDate(defaults).toLocalTime();
        QCOMPARE(due.date(), QDate(2026, 4, 3));
        QCOMPARE(due.time(), QTime(10, 0));
        // 14 days are 1209600 seconds. From 10:00 at UTC+1 to 10:00 at UTC+2 only 1206000 pass, so
        // a reminder that added a fixed number of seconds would be due at 11:00.
        QCOMPARE(before.secsTo(due), qint64(14 * 86400 - 3600));
        // And back on 25 October 2026; the 25th of a 30-day month moves to the 9th.
        OLBackupSyncKeyReminder::setupReminder(defaults, QDateTime(QDate(2026, 10, 20), QTime(23, 30), Qt::LocalTime));
        due = OLBackupSyncKeyReminder::reminderDate(defaults).toLocalTime();
        // The night of the change adds an hour, so a fixed number of seconds would give 22:30
        // here. The result also shows that a new set-up replaces the date stored before.
        QCOMPARE(due, QDateTime(QDate(2026, 11, 3), QTime(23, 30), Qt::LocalTime));
        OLBackupSyncKeyReminder::setupReminder(defaults, QDateTime(QDate(2026, 4, 25), QTime(8, 0), Qt::LocalTime));
        QCOMPARE(OLBackupSyncKeyReminder::reminderDate(defaults).toLocalTime().date(), QDate(2026, 5, 9));
        OLBackupSyncKeyReminder::removeReminder(defaults);
        QVERIFY(!OLBackupSyncKeyReminder::reminderDate(defaults).isValid());
        OLBackupSyncKeyReminder::removeReminder(defaults); // nothing to remove: no change
        // Looks at the stored value itself: removing twice must leave no entry behind, not even
        // one that merely fails to read as a date.
        QVERIFY(!defaults.value(OLBackupSyncKeyReminder::reminderDateKey()).isValid());
        // The variable applies to the whole process, so the fixed zone is dropped before the next
        // test function.
        qunsetenv("TZ");
        tzset();
    }

    // A new key on a device that has another: Overwrite, then the success view, the reminder,
    // the backup offer and the closing page; the window tells its delegate 0.25 s after it closed.
    void newKeyOverwritesAfterAsking() {
        QTemporaryDir folder;
        // The home starts with a key of 32 times 'n', which makes it easy to tell whether the
        // stored key was replaced.
        SyncHome home(testKeyFor('n'), folder.path());
        OLOnBoardThisDeviceNavigationContentViewController::setSessionManagerForTesting(home.sessionManager.get());
        // Clears what an earlier run of the wizard may have left in the standard defaults, so that
        // a date found later was set by this test.
        OLBackupSyncKeyReminder::removeReminder();
        ScriptedPrompts alerts({0, 1}); // Cancel first, then Overwrite
        Prompts::install(&alerts);
        // Declared before the controller and so destroyed after it; the controller holds a pointer
        // to it.
        Delegate delegate;
        OLOnBoardThisDeviceWindowController controller;
        controller.setDelegate(&delegate);
        // This value is not used by the pages checked here. It comes back as the delegate's
        // argument at the very end.
        controller.setShouldSyncAfter(true);
        controller.showWindow();
        auto* landing = topPage<OLOnBoardThisDeviceLandingViewController>(controller.window());
        QVERIFY(landing);
        QCOMPARE(controller.window()->windowTitle(), QStringLiteral("Setup Your Sync Key"));
        QVERIFY(controller.coordinator()->backButton()->isHidden());
        saveShot(controller.window(), QStringLiteral("synckey-setup-landing"));

        landing->ui()->newSyncKeyButton->click();
        // The alert is answered from the event loop, not inside the click, so the test waits for
        // the answer to be recorded.
        QTRY_COMPARE(alerts.answeredTitles().size(), 1);
        // Gives an overwrite that wrongly went ahead after Cancel time to happen, since the next
        // checks expect that nothing changed.
        QTest::qWait(50);
        QCOMPARE(home.sessionManager->getSyncKey(), testKeyFor('n')); // Cancel kept the key
        QVERIFY(!landing->ui()->successGeneratedView->isVisible());

        landing->ui()->newSyncKeyButton->click();
        QTRY_VERIFY(landing->ui()->successGeneratedView->isVisible());
        QCOMPARE(alerts.answeredTitles().size(), 2);
        // Two checks together: the old key is gone, and what replaced it is a full key of 32 bytes
        // and not an empty one.
        QVERIFY(home.sessionManager->getSyncKey() != testKeyFor('n'));
        QCOMPARE(home.sessionManager->getSyncKey().size(), 32);
        // The reminder lies 14 days after a moment that has already passed, so it is a little less
        // than 14 days from now. Asking for more than 13 leaves room for that and for a clock
        // change.
        QVERIFY(OLBackupSyncKeyReminder::reminderDate(UserDefaults::standard()) >
                QDateTime::currentDateTime().addDays(13));
        saveShot(controller.window(), QStringLiteral("synckey-setup-created"));

        // Next offers the backup of the new key; Not Now keeps the reminder and goes on.
        landing->ui()->nextButton->click();
        // Read straight after the click: the new page counts as the top page at once, even while a
        // transition still runs.
        auto* backup = topPage<OLBackupSyncKeyLandingViewController>(controller.window());
        QVERIFY(backup);
        QCOMPARE(controller.window()->windowTitle(), QStringLiteral("Backup Your Sync Key"));
        QVERIFY(!backup->navCoordinator()->backButton()->isHidden()); // back to the set-up
        backup->notNow();
        QVERIFY(OLBackupSyncKeyReminder::reminderDate(UserDefaults::standard()).isValid());
        auto* complete = topPage<OLCompletedSyncKeyOnBoardingLandingViewController>(controller.window());
        QVERIFY(complete);
        QCOMPARE(controller.window()->windowTitle(), QStringLiteral("Sync Key Setup Complete"));
        QCOMPARE(OLCompletedSyncKeyOnBoardingLandingViewController::urlKeyForTag(3), QString());
        saveShot(controller.window(), QStringLiteral("synckey-setup-complete"));
        complete->done();
        QVERIFY(!controller.window()->isVisible());
        // No event loop has run since done(), so the delayed call cannot have come yet. The wait
        // below then expects exactly one call, carrying the value given to setShouldSyncAfter.
        QVERIFY(delegate.calls.isEmpty());
        QTRY_COMPARE(delegate.calls, QList<bool>{true});
    }

    // Generated in one home, saved as a file, imported in a second home through the window that
    // opening the file shows; then the two homes sync through a folder.
    void importedFileLetsTwoHomesSync() {
        QTemporaryDir folder;
        // Both homes use the same folder but start with different keys, so B's data can only match
        // A's after the import.
        SyncHome a(testKeyFor('a'), folder.path()), b(testKeyFor('b'), folder.path());
        MVSessionSyncKeyCryptInfo out;
        // The file is locked with A's master password. The same text has to be typed in B's window
        // later, so it must equal SyncHome::Password.
        out.setKey(a.db->cachedPassword());
        out.setDecryptedSyncKeyData(a.sessionManager->getSyncKey());
        QVERIFY(out.encrypt());
        const QString path = m_dir.filePath(QStringLiteral("Keyloft.synckey"));
        QVERIFY(MVSyncKeyFile::write(path, out.qrURLStrings(), nullptr));
        QFile big(m_dir.filePath(QStringLiteral("big.synckey")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Ten bytes over the limit, so the size alone is reason enough to refuse the file.
        big.write(QByteArray(MVSyncKeyFile::MaximumFileSize + 10, 'q'));
        // Closing writes out what QFile still buffers; before that the file on disk could be
        // shorter than the limit.
        big.close();

        OLOnBoardThisDeviceNavigationContentViewController::setSessionManagerForTesting(b.sessionManager.get());
        // Meant for the two imports that reach the overwrite question. The oversized file and the
        // wrong password must not use up an answer, which the count of 2 near the end confirms.
        ScriptedPrompts alerts({0, 1});
        Prompts::install(&alerts);

        // A file too large: the Part's error, nothing stored.
        {
            // Lives in its own block, so this window is gone before the second one opens.
            OLOnBoardThisDeviceWindowController controller;
            controller.setWindowDisplayMode(OLOnBoardThisDeviceWindowController::ImportFile);
            controller.setImportFileURL(QUrl::fromLocalFile(big.fileName()));
            controller.showWindow();
            auto* page = topPage<OLSyncKeyImportFileViewController>(controller.window());
            QVERIFY(page);
            QTest::keyClicks(page->activePasswordField(), SyncHome::Password);
            // Created before the click, so the signal cannot be missed however soon the import
            // ends.
            QSignalSpy finished(page, &OLSyncKeyImportFileViewController::importFinished);
            page->ui()->submitButton->click();
            QTRY_COMPARE(finished.size(), 1);
            QVERIFY(page->ui()->errorLabel->text().startsWith(QStringLiteral("Error importing Sync Key file: ")));
            QVERIFY(page->ui()->errorLabel->text().contains(QStringLiteral("too large")));
            QCOMPARE(b.sessionManager->getSyncKey(), testKeyFor('b'));
        }

        OLOnBoardThisDeviceWindowController controller;
        // Mode and file are set before showWindow, which picks the first page from them.
        controller.setWindowDisplayMode(OLOnBoardThisDeviceWindowController::ImportFile);
        controller.setImportFileURL(QUrl::fromLocalFile(path));
        controller.showWindow();
        auto* page = topPage<OLSyncKeyImportFileViewController>(controller.window());
        QVERIFY(page);
        QCOMPARE(controller.window()->windowTitle(), QStringLiteral("Decrypt Sync Key"));
        // Nothing has been typed yet, and an empty password cannot be submitted.
        QVERIFY(!page->ui()->submitButton->isEnabled());
        QSignalSpy finished(page, &OLSyncKeyImportFileViewController::importFinished);

        // Wrong master password: the error, the field ready for another try.
        QTest::keyClicks(page->activePasswordField(), QStringLiteral("wrong"));
        // Return in the field has to submit just as the button does.
        QTest::keyClick(page->activePasswordField(), Qt::Key_Return);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(page->ui()->errorLabel->text(),
                 QStringLiteral("Error importing Sync Key file: Incorrect master password"));
        QCOMPARE(b.sessionManager->getSyncKey(), testKeyFor('b'));
        saveShot(controller.window(), QStringLiteral("synckey-import-wrong-password"));

        // The right one: B has another key, Cancel keeps it.
        page->activePasswordField()->clear();
        // Showing the password may bring another field to the front, so activePasswordField is
        // asked again after the click. The field was cleared first, otherwise "wrong" could end up
        // in front of the right password.
        page->ui()->showPasswordCheckbox->click();
        QTest::keyClicks(page->activePasswordField(), SyncHome::Password);
        QVERIFY(page->activePasswordField()->echoMode() == QLineEdit::Normal);
        page->ui()->submitButton->click();
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(page->ui()->statusField->text(), QStringLiteral("Sync Key file import cancelled."));
        QCOMPARE(b.sessionManager->getSyncKey(), testKeyFor('b'));

        // Overwrite replaces it.
        page->ui()->submitButton->click();
        // The password is still in the field, so a second click is enough. The signal has now come
        // three times: wrong password, cancelled, imported.
        QTRY_COMPARE(finished.size(), 3);
        QCOMPARE(page->ui()->statusField->text(), QStringLiteral("Sync Key successfully imported!"));
        QVERIFY(page->ui()->checkMarkStackView->isVisible());
        QCOMPARE(b.sessionManager->getSyncKey(), a.sessionManager->getSyncKey());
        QCOMPARE(alerts.answeredTitles().size(), 2);
        saveShot(controller.window(), QStringLiteral("synckey-import-done"));
        page->ui()->closeButton->click();
        QVERIFY(!controller.window()->isVisible());

        a.exec(QStringLiteral("INSERT INTO categories (id, name, created_at, updated_at) VALUES "
                              "('22222222-2222-2222-2222-222222222222', 'Shared', '2026-01-01', '2026-01-01');"));
        // A has to sync first, so that its new row is in the shared folder when B syncs. Both now
        // hold the same key.
        QCOMPARE(a.syncText(), QString());
        QCOMPARE(b.syncText(), QString());
        QCOMPARE(
            b.value(QStringLiteral("SELECT name FROM categories WHERE id = '22222222-2222-2222-2222-222222222222';"))
                .toString(),
            QStringLiteral("Shared"));
    }

    // The import wizard reached from the set-up landing page: a damaged file, then Back.
    void damagedFileStoresNothing() {
        QTemporaryDir folder;
        // An empty key means that the home starts without one, so syncKeyExists at the end tells
        // whether the failed import stored anything.
        SyncHome home(QByteArray(), folder.path());
        OLOnBoardThisDeviceNavigationContentViewController::setSessionManagerForTesting(home.sessionManager.get());
        MVSessionSyncKeyCryptInfo out;
        out.setKey(QStringLiteral("pw"));
        out.setDecryptedSyncKeyData(MVSessionSyncKeyHelper::generateSyncKey());
        QVERIFY(out.encrypt());
        QStringList lines = out.qrURLStrings();
        // Only the end of the second string is cut, after a successful encryption. The file still
        // has its two lines and is read as usual, so the fault shows up no earlier than in the
        // data.
        lines[1].chop(3);
        const QString path = m_dir.filePath(QStringLiteral("damaged.synckey"));
        QVERIFY(MVSyncKeyFile::write(path, lines, nullptr));

        OLOnBoardThisDeviceWindowController controller;
        controller.showWindow();
        // No display mode was set, so the window opens on the set-up landing page.
        auto* landing = topPage<OLOnBoardThisDeviceLandingViewController>(controller.window());
        landing->ui()->haveSyncKeyButton->click();
        auto* rescue = topPage<OLRescueCodeLandingViewController>(controller.window());
        QVERIFY(rescue);
        QCOMPARE(controller.window()->windowTitle(), QStringLiteral("Import Sync Key"));
        saveShot(controller.window(), QStringLiteral("synckey-import-landing"));
        // Goes in behind the file dialog, which a test could not answer.
        rescue->importSyncKeyFileAtURL(QUrl::fromLocalFile(path));
        auto* page = topPage<OLSyncKeyImportFileViewController>(controller.window());
        QVERIFY(page);
        QSignalSpy finished(page, &OLSyncKeyImportFileViewController::importFinished);
        // This is the right password, so the error must come from the damage and not from a failed
        // unlock.
        QTest::keyClicks(page->activePasswordField(), QStringLiteral("pw"));
        page->ui()->submitButton->click();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(page->ui()->errorLabel->text(),
                 QStringLiteral("Error importing Sync Key file: The Sync Key data is damaged"));
        QVERIFY(!home.sessionManager->syncKeyExists());

        // Back twice: the import landing page, then the set-up landing page as it was.
        OLNavigationCoordinatorViewController::contentViewController(controller.window())->back();
        // The coordinator is looked up anew for each Back, because a hand-over changes which one
        // holds the window. Comparing pointers shows that the old pages return and are not made
        // again.
        QTRY_COMPARE(topPage<OLRescueCodeLandingViewController>(controller.window()), rescue);
        OLNavigationCoordinatorViewController::contentViewController(controller.window())->back();
        QTRY_COMPARE(topPage<OLOnBoardThisDeviceLandingViewController>(controller.window()), landing);
        QVERIFY(controller.window()->isVisible());
    }

    // A scanned payload (as the camera page hands it on) is decrypted with the master password
    // of the other device, stored, and confirmed on "Sync Key Captured".
    void scannedPayloadIsDecryptedAndStored() {
        QTemporaryDir folder;
        SyncHome home(QByteArray(), folder.path());
        OLOnBoardThisDeviceNavigationContentViewController::setSessionManagerForTesting(home.sessionManager.get());
        // One answer, for the alert that the damaged code brings up.
        ScriptedPrompts alerts({0});
        Prompts::install(&alerts);
        const QByteArray key = MVSessionSyncKeyHelper::generateSyncKey();
        MVSessionSyncKeyCryptInfo out;
        // The payload is locked with the other device's password, so that one has to be typed and
        // not this home's own.
        out.setKey(QStringLiteral("other device"));
        out.setDecryptedSyncKeyData(key);
        QVERIFY(out.encrypt());
        // The encryption gives its result in parts; they are merged into one string, the form in
        // which the page receives a scan.
        const QString payload =
            MVSessionSyncKeyCryptInfo::consolidateUrlStringsIntoSingleURLStringWithMergedParams(out.qrURLStrings());

        OLOnBoardThisDeviceWindowController controller;
        controller.showWindow();
        topPage<OLOnBoardThisDeviceLandingViewController>(controller.window())->haveSyncKey();
        auto* rescue = topPage<OLRescueCodeLandingViewController>(controller.window());
        rescue->capturedQRCode(QStringLiteral("//qr?v=1&a=AAAA&b=BBBB")); // damaged: an alert, nothing stored
        auto* page = topPage<OLQRScanPasswordViewController>(controller.window());
        QVERIFY(page);
        QSignalSpy finished(page, &OLQRScanPasswordViewController::decryptionFinished);
        // Submitted with an empty field: the page answers at once and starts no decryption, so the
        // signal count is still 0 and reaches 1 only with the next try.
        page->ui()->submitButton->click();
        QCOMPARE(page->ui()->passwordErrorLabel->text(), QStringLiteral("Invalid Password"));
        QVERIFY(page->ui()->passwordErrorLabel->isVisible());
        QTest::keyClicks(page->activeTextField(), QStringLiteral("other device"));
        page->ui()->submitButton->click();
        QTRY_COMPARE(finished.size(), 1);
        // Waited for on its own, since the alert may be answered after the signal has been sent.
        QTRY_COMPARE(alerts.answeredTitles().size(), 1);
        QVERIFY(!home.sessionManager->syncKeyExists());

        OLNavigationCoordinatorViewController::contentViewController(controller.window())->back();
        QTRY_COMPARE(topPage<OLRescueCodeLandingViewController>(controller.window()), rescue);
        rescue->capturedQRCode(payload);
        // Because the page is reused, the spy made above goes on counting and the next try is
        // number 2.
        QCOMPARE(topPage<OLQRScanPasswordViewController>(controller.window()), page); // the same page object
        // setText replaces what the reused page may still hold from the first try; typed keys
        // would be added to it.
        page->activeTextField()->setText(QStringLiteral("wrong"));
        QTest::keyClick(page->activeTextField(), Qt::Key_Return);
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(page->ui()->passwordErrorLabel->text(), QStringLiteral("Incorrect master password"));
        QVERIFY(!home.sessionManager->syncKeyExists());

        page->ui()->showPasswordCheckbox->click();
        QCOMPARE(page->activeTextField(), page->ui()->plaintextPasswordTextField);
        // Switching to the readable field carries the typed text over, so the user need not type
        // it again.
        QCOMPARE(page->activeTextField()->text(), QStringLiteral("wrong"));
        page->activeTextField()->setText(QStringLiteral("other device"));
        page->ui()->submitButton->click();
        QTRY_VERIFY(topPage<OLSyncKeyCapturedViewController>(controller.window()));
        // The stored key is byte for byte the one that was encrypted, which shows the whole way
        // through merging, scanning and decrypting.
        QCOMPARE(home.sessionManager->getSyncKey(), key);
        QCOMPARE(controller.window()->windowTitle(), QStringLiteral("Sync Key Captured"));
    }

private:
    // Gives 32 bytes, the length of a generated key. It stands outside the slots section, so
    // QtTest does not run it as a test.
    static QByteArray testKeyFor(char fill) { return QByteArray(32, fill); }
};

KEYLOFT_TEST_MAIN(TestSyncKeyWizard)
#include "tst_synckeywizard.moc"
