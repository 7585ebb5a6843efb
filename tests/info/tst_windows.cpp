// The About and release notes windows, Keyloft's own alert, the Keyloft Cloud pages, the
// upgrade sheet and the pitch popover's schedule. Screenshots go to build/artifacts.
#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "info/CloudPitchPopoverController.h"
#include "support/FakeClock.h"
#include "info/KeyloftCloudFeatureViewController.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "info/OLAboutViewController.h"
#include "platform/corekeyloft/ui/OLAlertButton.h"
#include "platform/corekeyloft/ui/OLAlertViewController.h"
#include "info/OLReleaseNotesTableView.h"
#include "info/OLReleaseNotesWindowController.h"
#include "info/OLReleaseTableCellView.h"
#include "info/OLUpgradePitchViewController.h"
#include "platform/foundation/PropertyList.h"
#include "platform/corekeyloft/URLOpener.h"
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

void saveShot(QWidget* widget, const QString& name) {
    TestSupport::saveScreenshot(widget, QStringLiteral("%1.png").arg(name));
}

// Builds one release entry as the plist holds it. An invalid changes variant or a null blog leaves
// that key out, while an empty but non-null string such as "" still writes blogURL, so a missing
// key and an empty one can be tested apart.
QVariantMap note(const QString& version, const QVariant& changes, const QString& blog = {}) {
    QVariantMap map{{"version", version}, {"date", QDateTime(QDate(2026, 12, 26), QTime(12, 0), Qt::UTC)}};
    if (changes.isValid())
        map.insert("changes", changes);
    if (!blog.isNull())
        map.insert("blogURL", blog);
    return map;
}

} // namespace

// The slots share nothing but the recording opener, which is made anew around each test. That is
// why the tests can compare the whole list of opened links instead of searching in it.
class TestInfoWindows : public QObject {
    Q_OBJECT

    RecordingURLOpener* m_opener = nullptr;

private slots:
    // Qt's test mode moves the standard settings and data locations to separate test folders, so
    // it has to be on before the first window asks for one.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        m_opener = new RecordingURLOpener;
        MVBundledURLHandler::sharedHandler().setOpener(m_opener);
    }
    void cleanup() {
        // The shared handler outlives the test and was given a plain pointer, so it is detached
        // first; the other way round it would hold a deleted opener for a moment.
        MVBundledURLHandler::sharedHandler().setOpener(nullptr);
        delete m_opener;
    }

    void aboutShowsVersionAndVariant() {
        QCOMPARE(OLAboutViewController::versionText("1.2", "345"), QStringLiteral("Version 1.2 (345)"));
        QCOMPARE(OLAboutViewController::versionText("1.2", ""), QStringLiteral("Version 1.2"));
        // An empty version wins over a present build number: "345" alone gives no text at all, not
        // "Version (345)".
        QVERIFY(OLAboutViewController::versionText("", "345").isEmpty());
        QCOMPARE(OLAboutViewController::buildVariantName(1), QStringLiteral("Direct Download"));
        QCOMPARE(OLAboutViewController::buildVariantName(6), QStringLiteral("Developer Build"));
        QCOMPARE(OLAboutViewController::buildVariantName(42), QStringLiteral("Custom Build"));
        // Name and version are set before the shared window controller is first asked for, because
        // its fields are expected to show exactly these values.
        QCoreApplication::setApplicationName("Keyloft");
        QCoreApplication::setApplicationVersion("0.1.0");
        OLAboutWindowController& about = OLAboutWindowController::defaultWindowController();
        QCOMPARE(&about, &OLAboutWindowController::defaultWindowController());
        about.showWindow();
        OLAboutViewController* view = about.contentViewController();
        QCOMPARE(view->nameField()->text(), QStringLiteral("Keyloft"));
        // The build number inside the bracket is not fixed by this test, so the comparison stops
        // at the opening bracket.
        QVERIFY(view->versionField()->text().startsWith("Version 0.1.0 ("));
        QCOMPARE(view->distributionField()->text(), QStringLiteral("Direct Download"));
        QVERIFY(!view->copyrightField()->text().isEmpty());
        view->showCreditsButton()->click();
        // The expected address comes from the same lookup by key, so the test holds when the
        // address changes. Comparing the full list also proves that one click opens one link.
        QCOMPARE(m_opener->opened(), QList<QUrl>{MVBundledURLHandler::sharedHandler().URLforKey("OLCreditsURLKey")});
        saveShot(about.window(), "about");
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!about.window()->isVisible());
    }

    void releaseNotesOfTheBundledList() {
        const QList<OLReleaseNote> notes =
            OLReleaseNote::notesFromPropertyList(PropertyList::readFile(":/info/ReleaseNotes.plist"));
        // The bundled list has been read (resources of the library are linked in).
        OLReleaseNotesWindowController controller;
        controller.showWindow();
        // Two rows are needed because the second note is read below, to show that the latest mark
        // is not given to it as well.
        QVERIFY(controller.numberOfRows() >= 2);
        QCOMPARE(controller.window()->windowTitle(), QStringLiteral("Keyloft Release Notes"));
        const OLReleaseNote& latest = controller.releaseNotes().constFirst();
        QVERIFY(latest.isLatestVersion());
        // appVersion() is the bare number and version() the text for display, which differs from
        // it only by the suffix on the newest note.
        QCOMPARE(latest.version(), latest.appVersion() + " - Latest Version");
        QVERIFY(latest.changes().startsWith(QStringLiteral("\u2022 ")));
        QVERIFY(!controller.releaseNotes().at(1).isLatestVersion());
        controller.window()->resize(560, 520);
        // Lets the event loop handle the resize and lay the rows out again before the picture is
        // taken.
        QTest::qWait(20);
        saveShot(controller.window(), "release-notes");
        // Ctrl+W and Escape close it; W alone does not.
        QTest::keyClick(controller.releaseNotesTable(), Qt::Key_W);
        QVERIFY(controller.window()->isVisible());
        QTest::keyClick(controller.releaseNotesTable(), Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!controller.window()->isVisible());
        controller.showWindow();
        QTest::keyClick(controller.releaseNotesTable(), Qt::Key_Escape);
        QTRY_VERIFY(!controller.window()->isVisible());
        (void)notes;
    }

    // Three releases cover the forms a plist entry can take: complete, without changes and with an
    // empty address, and with an empty change list and an address that is no web link.
    void releaseNoteEdges() {
        QTemporaryDir dir;
        const QString path = dir.filePath("ReleaseNotes.plist");
        QVERIFY(PropertyList::writeFile(
            path, QVariantList{note("2.0", QVariantList{"One", "Two"}, "https://keyloft.example.org/blog/2"),
                               note("1.0", QVariant(), ""), note("0.9", QVariantList{}, "javascript:alert(1)")}));
        OLReleaseNotesWindowController controller;
        // The path is set before window() is called. The call's result is not used; it is there so
        // that the window exists before the notes and the table cells are read.
        controller.setResourcePath(path);
        controller.window();
        const QList<OLReleaseNote> notes = controller.releaseNotes();
        QCOMPARE(notes.size(), 3);
        QCOMPARE(notes.at(0).version(), QStringLiteral("2.0 - Latest Version"));
        // Every change gets its own bullet, and the line break stands between the lines only, so
        // nothing trails after "Two".
        QCOMPARE(notes.at(0).changes(), QStringLiteral("\u2022 One\n\u2022 Two"));
        QCOMPARE(notes.at(1).version(), QStringLiteral("1.0"));
        QVERIFY(notes.at(1).changes().isEmpty());
        QVERIFY(!notes.at(1).blogURL().isValid());
        // The address text is not empty here, yet its javascript scheme makes it count as none.
        // Callers can therefore rely on isValid() for both the empty and the refused address.
        QVERIFY(!notes.at(2).blogURL().isValid());
        QVERIFY(!controller.openBlogURL(1));
        QVERIFY(!controller.openBlogURL(2));
        auto* cell = qobject_cast<OLReleaseTableCellView*>(controller.releaseNotesTable()->cellWidget(0, 0));
        QVERIFY(cell);
        cell->blogButton()->click();
        // One entry in the list also shows that the two refused openBlogURL() calls above never
        // reached the opener.
        QCOMPARE(m_opener->opened(), QList<QUrl>{QUrl("https://keyloft.example.org/blog/2")});
        // isHidden() tells that the button itself was hidden. isVisible() would be no proof, since
        // it is false for any button in a window that has not been shown.
        QVERIFY(qobject_cast<OLReleaseTableCellView*>(controller.releaseNotesTable()->cellWidget(1, 0))
                    ->blogButton()
                    ->isHidden());
    }

    // Keyloft's own alert.

    void alertWithoutButtonsHasDismiss() {
        QWidget window;
        window.show();
        // The alert deletes itself after closing. The QPointer then turns null, which is how the
        // end of the test sees that it is gone.
        QPointer<OLAlertViewController> alert = new OLAlertViewController(&window);
        alert->alertTitle()->setText("Heading");
        alert->addMessageParagraph("<b>not bold</b>");
        alert->presentOver(&window);
        QTRY_VERIFY(alert->isVisible());
        QCOMPARE(alert->buttons().size(), 1);
        QCOMPARE(alert->buttons().constFirst()->text(), QStringLiteral("Dismiss"));
        QVERIFY(alert->buttons().constFirst()->isDefault());
        // Plain text keeps the tags of the message above on screen as typed instead of turning
        // them into bold type.
        QCOMPARE(alert->paragraphs().constFirst()->textFormat(), Qt::PlainText);
        QTRY_VERIFY(alert->buttons().constFirst()->hasFocus());
        // The key goes to the alert and not to the button, so it is the default button's role that
        // makes Return close it.
        QTest::keyClick(alert.data(), Qt::Key_Return);
        QTRY_VERIFY(!alert);
    }

    void alertButtonsRunTheirActions() {
        QWidget window;
        window.show();
        QObject target;
        QStringList ran;
        QPointer<OLAlertViewController> alert = new OLAlertViewController(&window);
        alert->alertTitle()->setText("Switch to Beta Updates?");
        alert->addMessageParagraph("Beta updates provide early access to new features.");
        alert->addButtonWithTitle("First", &target, [&] { ran << "first"; });
        // The last argument, false, keeps the alert open after the press: the action runs and the
        // alert is still there for the next button.
        alert->addButtonWithTitle(
            "Stays", &target, [&] { ran << "stays"; }, false);
        alert->addButtonWithTitle("Third", nullptr, [&] { ran << "never"; });
        alert->presentOver(&window);
        QTRY_VERIFY(alert->isVisible());
        // The order of adding decides the look: the first button becomes the emphasized default
        // one, and the later ones stay plain.
        QVERIFY(alert->buttons().at(0)->isEmphasized() && alert->buttons().at(0)->isDefault());
        QVERIFY(!alert->buttons().at(1)->isEmphasized() && !alert->buttons().at(1)->isDefault());
        QVERIFY(!alert->buttons().at(2)->isEmphasized());
        QVERIFY(alert->windowFlags() & Qt::FramelessWindowHint);
        saveShot(alert, "custom-alert");
        alert->buttons().at(1)->click();
        // Polling makes the check hold whether the action runs inside click() or a little later
        // from the event loop.
        QTRY_COMPARE(ran, QStringList{"stays"});
        QVERIFY(alert && alert->isVisible());
        // A button without a target only closes.
        alert->buttons().at(2)->click();
        QTRY_VERIFY(!alert);
        // Gives an action that was still queued the time to run, so the unchanged list below
        // really means that "Third" ran nothing.
        QTest::qWait(10);
        QCOMPARE(ran, QStringList{"stays"});
    }

    // Keyloft Cloud.

    void featurePagesWrapWithTheFade() {
        KeyloftCloudFeatureViewController pages;
        pages.show();
        const int count = int(pages.featureHighlights().size());
        QVERIFY(count >= 1);
        QCOMPARE(pages.selectedIndex(), 0);
        QCOMPARE(pages.titleLabel()->text(), pages.featureHighlights().constFirst().title());
        // The loop runs up to and including count, so its last step has to wrap. Three pages would
        // give 1, 2 and then 0; a single page gives 0 straight away.
        for (int i = 1; i <= count; ++i) {
            bool done = false;
            pages.showNextFeature([&done] { done = true; });
            QVERIFY(pages.isAnimating());
            // The callback writes to a local of this loop round, so the round must not end before
            // it has run. Index and texts are compared only after that.
            QTRY_VERIFY_WITH_TIMEOUT(done, 3000);
            QCOMPARE(pages.selectedIndex(), i % count);
            QCOMPARE(pages.titleLabel()->text(), pages.featureHighlights().at(i % count).title());
            QCOMPARE(pages.descriptionLabel()->text(), pages.featureHighlights().at(i % count).description());
        }
    }

    void upgradeSheetEndsWithItsCode_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("create account") << int(OLUpgradePitchViewController::CreateAccount);
        QTest::newRow("remind me later") << int(OLUpgradePitchViewController::RemindMeLater);
        QTest::newRow("sign in") << int(OLUpgradePitchViewController::SignIn);
        QTest::newRow("no thanks") << int(OLUpgradePitchViewController::Cancel);
    }
    void upgradeSheetEndsWithItsCode() {
        QFETCH(int, code);
        QWidget window;
        window.resize(700, 500);
        window.show();
        QPointer<OLUpgradePitchViewController> sheet = new OLUpgradePitchViewController(&window);
        // Deletion on close is switched on here by the test, and the wait for a null pointer below
        // depends on it.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        // The code is caught from finished(), because the sheet has already been deleted when the
        // comparison is made.
        int result = -1;
        connect(sheet, &QDialog::finished, this, [&result](int r) { result = r; });
        sheet->open();
        // The timer is polled for, as it need not exist yet when open() returns.
        QTRY_VERIFY(sheet->autoAdvanceTimer());
        QCOMPARE(sheet->autoAdvanceTimer()->interval(), OLUpgradePitchViewController::AutoAdvanceMs);
        if (code == OLUpgradePitchViewController::CreateAccount)
            saveShot(sheet, "upgrade-sheet");
        // A press during a page change ends the sheet, and no change follows.
        sheet->autoAdvanceFeaturePage();
        // Makes sure the press below really falls into a running page change; without this the
        // case could pass untested.
        QVERIFY(sheet->featurePageController()->isAnimating());
        sheet->button(OLUpgradePitchViewController::ReturnCode(code))->click();
        QTRY_VERIFY(!sheet);
        QCOMPARE(result, code);
    }

    void upgradeSheetOutsideASheetDoesNothing() {
        // The pitch has no parent and is shown with show() rather than open(), so there is no
        // sheet to end and the sign-in call must leave it on screen.
        OLUpgradePitchViewController pitch;
        pitch.show();
        pitch.tryKeyloftCloudSignIn();
        QVERIFY(pitch.isVisible());
    }

    void pitchPopoverSchedule() {
        // Declared before the defaults that keep their file in it, so the folder is removed after
        // they are gone.
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath("c.conf"));
        FakeClock clock(std::chrono::milliseconds(0), QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
        QWidget window;
        window.resize(600, 400);
        auto* status = new QPushButton("Sync", &window);
        status->move(20, 340);
        window.show();
        // The first finished sync stores the date and shows nothing; the next one shows it.
        QVERIFY(!CloudPitchPopoverController::showKeyloftCloudPitchPopover(status, &defaults, &clock));
        QCOMPARE(defaults.value(CloudPitchPopoverController::displayDateKey()).toDateTime(), clock.currentDateTime());
        // Moves the clock just past the stored date, which is enough for the popover to be due.
        clock.advance(std::chrono::seconds(1));
        QPointer<CloudPitchPopoverController> popover =
            CloudPitchPopoverController::showKeyloftCloudPitchPopover(status, &defaults, &clock);
        QVERIFY(popover && popover->isVisible());
        saveShot(popover, "cloud-pitch-popover");
        popover->closeButton()->click();
        // With the popover gone, the refusal that follows can be put down to the schedule and not
        // to one still open.
        QTRY_VERIFY(!popover);
        QVERIFY(!CloudPitchPopoverController::showKeyloftCloudPitchPopover(status, &defaults, &clock));
        // A date 40 days back: shown, and the next date is 10 days before now.
        const QDateTime now = clock.currentDateTime();
        defaults.setValue(CloudPitchPopoverController::displayDateKey(), now.addDays(-40));
        popover = CloudPitchPopoverController::showKeyloftCloudPitchPopover(status, &defaults, &clock);
        QVERIFY(popover);
        // The next date counts from the stored one and not from now: 40 days back plus 30 days is
        // 10 days back.
        QCOMPARE(defaults.value(CloudPitchPopoverController::displayDateKey()).toDateTime(), now.addDays(-10));
        popover->close();
        // The date 10 days back is itself already past, so the popover is due again at once. One
        // more step of 30 days would put it 20 days ahead.
        QVERIFY(CloudPitchPopoverController::showKeyloftCloudPitchPopover(status, &defaults, &clock));
    }
};

KEYLOFT_TEST_MAIN(TestInfoWindows)
#include "tst_windows.moc"
