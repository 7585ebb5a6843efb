/*
 * Drives the wizard windows of two simulated homes in one process: one home shows, prints and
 * saves its sync key, and the other takes it in. The first test fills the shared members with the
 * codes, words, PDF and key file as a user would get them. Later tests feed these to the import
 * windows through a fake camera, typed keys or a file URL, and compare the key received with the
 * one made at the start. The receiver's key is deleted after a successful import, except before
 * the final sync, which needs it in both homes.
 */
#include "support/ScriptedPrompts.h"
#include "support/TestMain.h"
#include "support/HandoverTestSupport.h"
#include "support/KeyboardWalk.h"
#include "platform/corekeyloft/MVSessionSyncKeyCryptInfo.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "platform/corekeyloft/MVSessionSyncKeyRescueWords.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "synckey/handover/OLBackupSyncKeyLandingViewController.h"
#include "synckey/handover/OLBackupSyncKeyPrintViewController.h"
#include "synckey/OLBackupSyncKeyReminder.h"
#include "synckey/handover/OLBackupSyncKeySaveFileViewController.h"
#include "synckey/OLBackupSyncKeyWindowController.h"
#include "synckey/OLOnBoardAnotherDeviceWindowController.h"
#include "synckey/OLOnBoardThisDeviceLandingViewController.h"
#include "synckey/OLOnBoardThisDeviceWindowController.h"
#include "synckey/OLQRScanPasswordViewController.h"
#include "synckey/handover/OLQRScanViewController.h"
#include "synckey/OLRescueCodeLandingViewController.h"
#include "synckey/handover/OLRescueWordlistViewController.h"
#include "synckey/OLSyncKeyCapturedViewController.h"
#include "synckey/OLSyncKeyCoordinators.h"
#include "synckey/OLSyncKeyImportFileViewController.h"
#include "synckey/handover/OLSyncKeyPrintout.h"
#include "support/SyncHome.h"
#include "platform/foundation/UserDefaults.h"
#include "support/WizardTestSupport.h"

#include "ui_OLSyncKeyImportFileViewController.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPointer>
#include <QPrinter>
#include <QtTest>

namespace {

// Frames further apart than the scanner's 0.2 s, so that each one is analysed.
void feedFrame(FakeSource* source, const QImage& frame) {
    // Waiting before the frame rather than after it spaces the first frame too. The event loop
    // runs meanwhile, so work left from the previous frame can go on.
    QTest::qWait(250);
    source->feed(frame);
}

} // namespace

// A sync key made in one home reaches a second home by every hand-over form (the QR codes of
// Add a Device seen by the camera, the word list typed back, the printout held to the camera, the
// .synckey file), each through the windows a user goes through; then the two homes sync.
class TestHandoverEndToEnd : public QObject {
    Q_OBJECT

private:
    // Both folders are declared before the homes, so they are destroyed after them. m_dir takes
    // settings, data and exported files; m_folder is the sync folder the two homes share.
    QTemporaryDir m_dir;
    QTemporaryDir m_folder;
    std::unique_ptr<SyncHome> m_giver;
    std::unique_ptr<SyncHome> m_receiver;
    QByteArray m_key;
    QImage m_codes[2];          // Add a Device's two codes, as shown
    QList<QStringList> m_words; // the word list, as shown
    QString m_pdf;              // the printout
    QString m_file;             // the saved key file

    // Points the wizard windows at one home through a static setting. Call it before opening a
    // window; it holds until the next call. The pointer is borrowed, as the home keeps its session
    // manager.
    void useHome(SyncHome& home) {
        OLOnBoardThisDeviceNavigationContentViewController::setSessionManagerForTesting(home.sessionManager.get());
    }
    QByteArray receivedKey() const { return m_receiver->sessionManager->getSyncKey(); }
    // Empties the receiver, so that the next import can't pass on a key left by an earlier one.
    void forgetReceivedKey() {
        QVERIFY(MVSessionSyncKeyHelper(m_receiver->sessionManager.get()).deleteSyncKey());
        QVERIFY(receivedKey().isEmpty());
    }
    // The second home's import wizard, opened from "I Already Have a Sync Key".
    OLRescueCodeLandingViewController* openImport(OLOnBoardThisDeviceWindowController& controller) {
        controller.showWindow();
        topPage<OLOnBoardThisDeviceLandingViewController>(controller.window())->haveSyncKey();
        return topPage<OLRescueCodeLandingViewController>(controller.window());
    }
    // The camera page of the import wizard, with a camera the test feeds.
    QPointer<FakeSource> openScanner(OLRescueCodeLandingViewController* rescue) {
        // The camera list and the factory are replaced before the button is clicked, because the
        // click leads the page to ask for a source. The result is null if the page is not a
        // scanner or no source is made in time.
        auto* scan = qobject_cast<OLQRScanViewController*>(rescue->scanViewController());
        if (!scan)
            return {};
        // The factory stays with the page after this method returns, so it shares ownership of the
        // slot it writes to; a reference to a local would dangle. The QPointer inside turns null
        // if the source is deleted.
        auto source = std::make_shared<QPointer<FakeSource>>();
        scan->setCameraList([] {
            return QList<QPair<QByteArray, QString>>{{"/dev/video7", QStringLiteral("Test Camera")}};
        });
        scan->setSourceFactory([source](const QByteArray&) {
            *source = new FakeSource;
            return source->data();
        });
        rescue->findChild<QAbstractButton*>(QStringLiteral("scanSyncKeyButton"))->click();
        if (!QTest::qWaitFor([&] { return !source->isNull(); }))
            return {};
        return *source;
    }
    // The master password page after a capture: the giver's password, then the outcome.
    void enterPasswordForScannedKey(QWidget* window) {
        // By default a failed check ends this helper but not the test that called it. The failure
        // is still recorded.
        auto* page = topPage<OLQRScanPasswordViewController>(window);
        QVERIFY(page);
        // The spy is connected before Return is pressed, so the signal can't be missed. The signal
        // comes on failure too: the test with a half of another key waits for it through this same
        // helper.
        QSignalSpy finished(page, &OLQRScanPasswordViewController::decryptionFinished);
        page->activeTextField()->setText(SyncHome::Password);
        QTest::keyClick(page->activeTextField(), Qt::Key_Return);
        QTRY_COMPARE(finished.size(), 1);
    }
    void expectCaptured(QWidget* window) {
        // Seeing the page is not enough: the key is also read back from the receiver's session
        // manager and compared byte for byte.
        QTRY_VERIFY(topPage<OLSyncKeyCapturedViewController>(window));
        QCOMPARE(receivedKey(), m_key);
    }

private slots:
    // Qt Test runs these from top to bottom. giverShowsPrintsAndSavesTheKey fills m_codes,
    // m_words, m_pdf and m_file, so an import test picked alone on the command line finds them
    // empty.
    void initTestCase();
    void giverShowsPrintsAndSavesTheKey();
    void qrCodesFromAddADevice();
    void foreignCodesAndHalvesOfAnotherKey();
    void wordListTypedWithOneMistake();
    void printoutHeldToTheCamera();
    void keyFileThenTheHomesSync();
    void noCameraIsSaidAtOnce();
    void wizardWindowsAreWalkedByKeyboard();
    void cleanupTestCase();
};

void TestHandoverEndToEnd::initTestCase() {
    // Set before the homes are made, so that paths looked up through these variables lead into the
    // temporary folder and not to the user's own settings.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    MVSessionSyncKeyCryptInfo::setIterationsForTesting(1000);
    m_key = MVSessionSyncKeyHelper::generateSyncKey();
    m_giver = std::make_unique<SyncHome>(m_key, m_folder.path());
    // The empty key makes this a home without one. The folder path is the giver's, which is what
    // lets the two sync later.
    m_receiver = std::make_unique<SyncHome>(QByteArray(), m_folder.path());
}

// The first home: Add a Device shows the codes; the backup window shows the words (Done removes
// the reminder), prints to a PDF and saves the file, starting at its landing page each time.
void TestHandoverEndToEnd::giverShowsPrintsAndSavesTheKey() {
    useHome(*m_giver);
    OLOnBoardAnotherDeviceWindowController add;
    add.showWindow();
    auto* first = add.window()->findChild<QLabel*>(QStringLiteral("firstQrCodeImageView"));
    auto* second = add.window()->findChild<QLabel*>(QStringLiteral("secondQrCodeImageView"));
    // The codes can appear some time after the window does, so the test waits for both. It keeps
    // them as images because later tests need them when this window is gone.
    QTRY_VERIFY(!first->pixmap().isNull() && !second->pixmap().isNull());
    m_codes[0] = first->pixmap().toImage();
    m_codes[1] = second->pixmap().toImage();
    saveShot(add.window(), QStringLiteral("synckey-add-a-device"));
    add.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(add.window()));
    QTest::keyClick(add.window(), Qt::Key_Escape);
    QVERIFY(!add.isWindowVisible());

    // Gives Done a reminder to remove; without one, the check for an invalid date below would
    // prove nothing.
    OLBackupSyncKeyReminder::setupReminder();
    QStringList posted;
    // The sink refers to a local list, so it is taken out again at the end of this test.
    MVStatisticsMessenger::sharedMessenger().setSink([&](const QString& name, int) { posted << name; });
    OLBackupSyncKeyWindowController backup;
    backup.showWindow();
    auto* landing = topPage<OLBackupSyncKeyLandingViewController>(backup.window());
    QVERIFY(landing);
    saveShot(backup.window(), QStringLiteral("synckey-backup-landing"));
    landing->showRescueWords();
    auto* words = topPage<OLRescueWordlistViewController>(backup.window());
    QVERIFY(words && !words->isEditable());
    auto* grid = words->findChild<QGridLayout*>(QStringLiteral("wordGrid"));
    // The words stand in grid columns 1 to 5, so the inner loop starts at 1. Reading the labels
    // instead of asking the codec makes the typing test work from what the screen shows.
    for (int line = 0; line < MVSessionSyncKeyRescueWords::LineCount; ++line) {
        QStringList shown;
        for (int column = 1; column <= MVSessionSyncKeyRescueWords::WordsPerLine; ++column)
            shown << qobject_cast<QLabel*>(grid->itemAtPosition(line, column)->widget())->text();
        m_words << shown;
    }
    words->done();
    QVERIFY(!backup.isWindowVisible());
    // One post so far. Printing adds a second, and the size check at the end shows that saving
    // adds none.
    QCOMPARE(posted, QStringList{MVStatisticsMessenger::nameForStatisticsAction(103)});
    QVERIFY(!OLBackupSyncKeyReminder::reminderDate(UserDefaults::standard()).isValid());

    m_pdf = m_dir.filePath(QStringLiteral("backup.pdf"));
    backup.showWindow();
    // The landing page is looked up again after each showWindow, since the window starts over and
    // an earlier pointer need not be the page now shown.
    landing = topPage<OLBackupSyncKeyLandingViewController>(backup.window());
    QVERIFY(landing);
    // Takes the place of the print step: it writes the same printout to a PDF and reports the
    // result through the callback. The Done button is expected to be enabled after that.
    landing->printViewController()->setPrinting(
        [this](QWidget*, const QString& a, const QString& b, const QDate& date, std::function<void(bool)> done) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_pdf);
            printer.setResolution(300);
            done(OLSyncKeyPrintout::print(&printer, a, b, date));
        });
    landing->printRescueCode();
    auto* done = landing->printViewController()->findChild<QAbstractButton*>(QStringLiteral("doneButton"));
    QTRY_VERIFY(done->isEnabled());
    saveShot(backup.window(), QStringLiteral("synckey-backup-printed"));
    QVERIFY(QFileInfo(m_pdf).size() > 0);
    done->click();
    QVERIFY(!backup.isWindowVisible());
    QCOMPARE(posted.last(), MVStatisticsMessenger::nameForStatisticsAction(102));

    m_file = m_dir.filePath(QStringLiteral("Keyloft.synckey"));
    backup.showWindow();
    landing = topPage<OLBackupSyncKeyLandingViewController>(backup.window());
    QVERIFY(landing);
    ScriptedPrompts panels;
    Prompts::install(&panels);
    panels.addFile(m_file);
    landing->saveAsFile();
    done = landing->saveFileViewController()->findChild<QAbstractButton*>(QStringLiteral("doneButton"));
    QTRY_VERIFY(done->isVisible());
    QFile saved(m_file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // One newline parts the two halves, and none follows the second.
    QCOMPARE(saved.readAll().count('\n'), 1);
    QCOMPARE(saved.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    done->click();
    QVERIFY(!backup.isWindowVisible());
    QCOMPARE(posted.size(), 2); // saving posts nothing
    MVStatisticsMessenger::sharedMessenger().setSink({});
}

// The two codes, second first, seen turned by the camera: "QR Code 2 scanned", then the key.
void TestHandoverEndToEnd::qrCodesFromAddADevice() {
    useHome(*m_receiver);
    OLOnBoardThisDeviceWindowController controller;
    OLRescueCodeLandingViewController* rescue = openImport(controller);
    QVERIFY(rescue);
    QPointer<FakeSource> camera = openScanner(rescue);
    QVERIFY(camera);
    auto* hint = controller.window()->findChild<QLabel*>(QStringLiteral("qrHintLabel"));
    feedFrame(camera, pictureOf(m_codes[1], -6));
    QTRY_COMPARE(hint->text(), QStringLiteral("QR Code 2 scanned, please scan QR Code 1"));
    saveShot(controller.window(), QStringLiteral("synckey-scan-half"));
    feedFrame(camera, pictureOf(m_codes[0], 11));
    // With both halves in, the page moves on to the password without a click.
    QTRY_VERIFY(topPage<OLQRScanPasswordViewController>(controller.window()));
    enterPasswordForScannedKey(controller.window());
    expectCaptured(controller.window());
    forgetReceivedKey();
}

// A code of something else is ignored; a half of another key makes a payload that does not open.
void TestHandoverEndToEnd::foreignCodesAndHalvesOfAnotherKey() {
    useHome(*m_receiver);
    ScriptedPrompts alerts({0});
    Prompts::install(&alerts);
    // The password is the same and the key differs, so a wrong password can't be what fails below.
    // What does not open is the mix of two separate encryptions.
    MVSessionSyncKeyCryptInfo other;
    other.setKey(SyncHome::Password);
    other.setDecryptedSyncKeyData(MVSessionSyncKeyHelper::generateSyncKey());
    QVERIFY(other.encrypt());

    OLOnBoardThisDeviceWindowController controller;
    OLRescueCodeLandingViewController* rescue = openImport(controller);
    QPointer<FakeSource> camera = openScanner(rescue);
    QVERIFY(camera);
    auto* hint = controller.window()->findChild<QLabel*>(QStringLiteral("qrHintLabel"));
    feedFrame(camera, codePicture(QStringLiteral("https://keyloft.example.org/download/")));
    QTRY_COMPARE(hint->text(), QStringLiteral("QR Code 1 scanned, please scan QR Code 2"));
    QVERIFY(topPage<OLQRScanViewController>(controller.window()));

    feedFrame(camera, pictureOf(m_codes[0]));
    // The scanner moves on once it has a first and a second half, without noticing that they come
    // from different keys. That comes out when the password is tried: one alert, and no key
    // stored.
    feedFrame(camera, codePicture(other.qrURLStrings().last()));
    QTRY_VERIFY(topPage<OLQRScanPasswordViewController>(controller.window()));
    enterPasswordForScannedKey(controller.window());
    QTRY_COMPARE(alerts.answeredTitles().size(), 1);
    QVERIFY(receivedKey().isEmpty());
    // Takes the local prompts out before they go out of scope.
    Prompts::install(nullptr);
}

// The words typed back: letters no word begins with are refused, a wrong list word is caught at
// Done, and the corrected list stores the key.
void TestHandoverEndToEnd::wordListTypedWithOneMistake() {
    useHome(*m_receiver);
    QCOMPARE(m_words.size(), 4);
    // A wrong word that keeps its line a valid group, so only the key's own check can catch it.
    QList<QStringList> mistaken = m_words;
    const QStringList& vocabulary = MVSessionSyncKeyHelper::rescueWordList();
    // Stops at the first word that differs, leaves its line a valid group and still makes the
    // whole list undecodable; that word then stays in mistaken. The correct word is passed over
    // because the list decodes with it.
    for (const QString& word : vocabulary) {
        mistaken[2][1] = word;
        if (word != m_words[2][1] && MVSessionSyncKeyHelper::isValidWordGroup(mistaken[2], 7776) &&
            MVSessionSyncKeyHelper::dataFromWordList(mistaken).isEmpty())
            break;
    }
    QVERIFY(mistaken[2][1] != m_words[2][1]);

    OLOnBoardThisDeviceWindowController controller;
    OLRescueCodeLandingViewController* rescue = openImport(controller);
    rescue->findChild<QAbstractButton*>(QStringLiteral("wordListButton"))->click();
    OLRescueWordlistViewController* page = nullptr;
    // The assignment sits inside the retried condition, so the page is looked up afresh on each
    // try until it is there.
    QTRY_VERIFY((page = topPage<OLRescueWordlistViewController>(controller.window())));
    QVERIFY(page->isEditable());
    const auto fields = page->inputLines();

    // Lets the page transition run out, with 50 ms to spare, before a field is given the focus.
    QTest::qWait(OLNavigationCoordinatorViewController::TransitionMilliseconds + 50);
    fields[0][0]->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(fields[0][0], QStringLiteral("zzqx")); // no word begins with this
    // What the field kept must still begin some word. An empty field passes as well, because an
    // empty prefix completes to the whole list.
    QVERIFY(!MVSessionSyncKeyRescueWords::completionsForPrefix(fields[0][0]->text()).isEmpty());
    for (int line = 0; line < 4; ++line)
        for (int column = 0; column < 5; ++column)
            typeWord(fields[line][column], mistaken[line][column]);
    // Done is enabled despite the wrong word, since its line is still a valid group. The mistake
    // shows when the whole key is decoded: the page stays, shows its error and stores nothing.
    QVERIFY(page->submitButton()->isEnabled());
    page->done();
    QVERIFY(page->errorLabel()->isVisible());
    QVERIFY(receivedKey().isEmpty());
    QCOMPARE(topPage<OLRescueWordlistViewController>(controller.window()), page);

    // One word is corrected and the last one typed again; the other eighteen stay from the first
    // attempt.
    typeWord(fields[2][1], m_words[2][1]);
    typeWord(fields[3][4], m_words[3][4]); // leaving the last word enables Done
    QTest::keyClick(page->submitButton(), Qt::Key_Space);
    expectCaptured(controller.window());
    forgetReceivedKey();
}

// The printed page, read from the PDF as the camera would see it: both codes in one frame.
void TestHandoverEndToEnd::printoutHeldToTheCamera() {
    useHome(*m_receiver);
    QPdfDocument pdf;
    QCOMPARE(pdf.load(m_pdf), QPdfDocument::Error::None);
    // PDF pages are measured in points of 1/72 inch, so this renders at 150 dpi, half the printing
    // resolution. An A4 page of 595 x 842 points would give 1240 x 1754 pixels.
    const QImage printed = pdf.render(0, (pdf.pagePointSize(0) * 150.0 / 72.0).toSize());
    QVERIFY(!printed.isNull());

    OLOnBoardThisDeviceWindowController controller;
    OLRescueCodeLandingViewController* rescue = openImport(controller);
    QPointer<FakeSource> camera = openScanner(rescue);
    QVERIFY(camera);
    // A single frame has to be enough here, since it carries both codes.
    feedFrame(camera, pictureOf(printed.convertToFormat(QImage::Format_RGB32), 3));
    QTRY_VERIFY(topPage<OLQRScanPasswordViewController>(controller.window()));
    enterPasswordForScannedKey(controller.window());
    expectCaptured(controller.window());
    forgetReceivedKey();
}

// The saved file imported with the giver's master password; then changes made in either home
// reach the other through the shared folder.
void TestHandoverEndToEnd::keyFileThenTheHomesSync() {
    useHome(*m_receiver);
    OLOnBoardThisDeviceWindowController controller;
    OLRescueCodeLandingViewController* rescue = openImport(controller);
    rescue->importSyncKeyFileAtURL(QUrl::fromLocalFile(m_file));
    auto* page = topPage<OLSyncKeyImportFileViewController>(controller.window());
    QVERIFY(page);
    QSignalSpy finished(page, &OLSyncKeyImportFileViewController::importFinished);
    QTest::keyClicks(page->activePasswordField(), SyncHome::Password);
    QTest::keyClick(page->activePasswordField(), Qt::Key_Return);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(page->ui()->statusField->text(), QStringLiteral("Sync Key successfully imported!"));
    // The key is not forgotten this time: the sync below needs it in the receiver too.
    QCOMPARE(receivedKey(), m_key);

    m_giver->exec(
        QStringLiteral("INSERT INTO categories (id, name, created_at, updated_at) VALUES "
                       "('33333333-3333-3333-3333-333333333333', 'Handed over', '2026-01-01', '2026-01-01');"));
    // The order matters: the giver has to put its change into the shared folder before the
    // receiver looks there. An empty text stands for a sync without an error.
    QCOMPARE(m_giver->syncText(), QString());
    QCOMPARE(m_receiver->syncText(), QString());
    QCOMPARE(
        m_receiver
            ->value(QStringLiteral("SELECT name FROM categories WHERE id = '33333333-3333-3333-3333-333333333333';"))
            .toString(),
        QStringLiteral("Handed over"));
    m_receiver->exec(
        QStringLiteral("INSERT INTO categories (id, name, created_at, updated_at) VALUES "
                       "('44444444-4444-4444-4444-444444444444', 'Handed back', '2026-01-02', '2026-01-02');"));
    // Now the receiver goes first. This shows that the imported key also serves to write changes
    // the giver can read.
    QCOMPARE(m_receiver->syncText(), QString());
    QCOMPARE(m_giver->syncText(), QString());
    QCOMPARE(
        m_giver->value(QStringLiteral("SELECT name FROM categories WHERE id = '44444444-4444-4444-4444-444444444444';"))
            .toString(),
        QStringLiteral("Handed back"));
}

// Without a camera the scan page says so at once instead of waiting for frames.
void TestHandoverEndToEnd::noCameraIsSaidAtOnce() {
    // The scanner keeps its real camera list here, so the message can be tested just where no
    // camera is present.
    if (!OLCameraFrameSource::availableCameras().isEmpty())
        QSKIP("this machine has a camera");
    useHome(*m_receiver);
    OLOnBoardThisDeviceWindowController controller;
    OLRescueCodeLandingViewController* rescue = openImport(controller);
    rescue->findChild<QAbstractButton*>(QStringLiteral("scanSyncKeyButton"))->click();
    auto* message = controller.window()->findChild<QLabel*>(QStringLiteral("noCamerasView"));
    QVERIFY(message);
    QTRY_VERIFY(message->isVisible());
    QCOMPARE(message->text(), OLCameraFrameSource::noCameraMessage());
}

// Every control of the Add a Device and backup windows, Back and Help included, is reached by Tab
// and shows its focus.
void TestHandoverEndToEnd::wizardWindowsAreWalkedByKeyboard() {
    useHome(*m_giver);
    OLOnBoardAnotherDeviceWindowController add;
    add.showWindow();
    add.window()->activateWindow();
    // Keyboard focus belongs to the active window, so the walk waits for activation first.
    QVERIFY(QTest::qWaitForWindowActive(add.window()));
    auto* first = add.window()->findChild<QLabel*>(QStringLiteral("firstQrCodeImageView"));
    QTRY_VERIFY(!first->pixmap().isNull());
    KeyboardWalk::verifyTabChain(add.window(), add.window()->findChild<QAbstractButton*>(QStringLiteral("doneButton")));
    add.close();

    OLBackupSyncKeyWindowController backup;
    backup.showWindow();
    backup.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(backup.window()));
    auto* landing = topPage<OLBackupSyncKeyLandingViewController>(backup.window());
    QVERIFY(landing);
    QTest::keyClick(backup.window(), Qt::Key_Tab); // the user's first Tab: focus is shown from now on
    KeyboardWalk::verifyTabChain(backup.window(), landing->findChild<QAbstractButton*>(QStringLiteral("printButton")));
    // Reports a cancelled print at once, which brings up the retry button without a dialog.
    landing->printViewController()->setPrinting(
        [](QWidget*, const QString&, const QString&, const QDate&, std::function<void(bool)> done) { done(false); });
    landing->printRescueCode();
    auto* retry = landing->printViewController()->findChild<QAbstractButton*>(QStringLiteral("printRetryButton"));
    QTRY_VERIFY(retry->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), retry); // a cancelled print offers the retry first
    KeyboardWalk::verifyTabChain(backup.window(), retry);
    backup.close();
}

void TestHandoverEndToEnd::cleanupTestCase() {
    // Cleared before the homes are destroyed, because the static pointer refers to a session
    // manager that one of them owns.
    OLOnBoardThisDeviceNavigationContentViewController::setSessionManagerForTesting(nullptr);
    m_receiver.reset();
    m_giver.reset();
}

KEYLOFT_TEST_MAIN(TestHandoverEndToEnd)
#include "tst_handoverendtoend.moc"
