// The quick-access panel with the real helper agent, under a private X server and session bus:
// the agent holds the hot key, a key press from outside opens the panel, and what the panel
// types arrives in another window, also under a non-US keyboard layout.
#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "quickaccess/OLHKAutoType.h"
#include "quickaccess/OLHKRegistrationManager.h"
#include "quickaccess/OLHotKeyPanelController.h"
#include "util/KeyloftPaths.h"
#include "QuickAccessFixture.h"
#include "platform/desktop/SidewickProtocol.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/desktop/XdgAutostartEntry.h"
#include "platform/desktop/X11Typist.h"

#include <QStandardPaths>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

namespace {
// Blocks until the program ends. A program that cannot start or crashes gives a negative result
// from execute(), so true means it ran and exited with 0.
bool run(const QString& program, const QStringList& arguments) {
    return QProcess::execute(program, arguments) == 0;
}

// A small log-in form in "another application": what the typing sends ends here.
struct LoginForm {
    // The window is declared first because both line edits take it as their parent while the
    // members are initialised. It also deletes them.
    QWidget window;
    QLineEdit* user = new QLineEdit(&window);
    QLineEdit* password = new QLineEdit(&window);
    int submitted = 0;
    LoginForm() {
        auto* layout = new QFormLayout(&window);
        layout->addRow(QStringLiteral("User"), user);
        layout->addRow(QStringLiteral("Password"), password);
        // Counts Return in the password field alone; a Return in the user field leaves the count
        // as it is.
        QObject::connect(password, &QLineEdit::returnPressed, &window, [this] { ++submitted; });
        window.setWindowTitle(QStringLiteral("Login form"));
        window.resize(320, 100);
        window.move(40, 40);
    }
    // Synthetic key presses go to whatever holds the keyboard focus in the X server, so this waits
    // for the window to become active and then for the user field to have the focus. A false
    // result means that typing would land elsewhere.
    bool focus() {
        window.show();
        window.raise();
        window.activateWindow();
        user->setFocus();
        return QTest::qWaitForWindowActive(&window, 3000) && QTest::qWaitFor([this] { return user->hasFocus(); }, 2000);
    }
};
} // namespace

// The test functions share one agent, one panel and one press counter, and Qt Test runs them in
// the order of declaration. Each test that changes shared state (layout, bus name, lock, panel
// page) puts it back at its end. The exception is the last one, which changes the hot key without
// restoring the default, so tests that press backslash have to stand before it.
class TestHotKeyPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The helper agent and the application it starts share the folders of the home: all
        // use the desktop's paths, not Qt's test-mode ones.
        QStandardPaths::setTestModeEnabled(false);
        QVERIFY(m_database.create());
        // The int() cast matters: std::tuple deduces its types from the arguments, and makeEntry()
        // takes a list of exactly QString, int, QString.
        const auto user = [](const QString& value) {
            return std::tuple{QStringLiteral("Username"), int(DMModePlainText), value};
        };
        const auto password = [](const QString& value) {
            return std::tuple{QStringLiteral("Password"), int(DMModePasswordMode), value};
        };
        QuickAccessDatabase::makeEntry(QStringLiteral("Bank"),
                                       {user(QStringLiteral("ann")), password(QStringLiteral("hunter2"))});
        // The values mix accented letters with 漢, which has no key on the us or de layout, and
        // with text that looks like a key command. The plain start of the name lets a test find
        // the entry by typing "caf".
        QuickAccessDatabase::makeEntry(QStringLiteral("Café Zürich"), {user(QStringLiteral("Zoë@Grüße€")),
                                                                       password(QStringLiteral("p<tab>ß ł漢 #[x]"))});

        // The layout belongs to the X server and not to this process, so the run begins by setting
        // a known one.
        QVERIFY(run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}));
        m_agent.setProgram(QStringLiteral(SIDEWICK_PATH));
        // Stands in for Keyloft when the agent has to start it: leaves a mark.
        m_launcher = m_database.dir.filePath(QStringLiteral("keyloft-stand-in"));
        QFile launcher(m_launcher);
        QVERIFY(launcher.open(QIODevice::WriteOnly));
        // $0 is the script's own path, so the mark is m_launcher with ".ran" added, the file the
        // start test waits for.
        launcher.write("#!/bin/sh\ntouch \"$0.ran\"\n");
        // Closing flushes the script to disk. Linux also refuses to execute a file that is still
        // open for writing.
        launcher.close();
        launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_agent.setArguments({QStringLiteral("--keyloft"), m_launcher});
        // The agent's output goes straight to the output of the test run, so nobody has to read it
        // from a pipe.
        m_agent.setProcessChannelMode(QProcess::ForwardedChannels);
        m_agent.start();
        QVERIFY(m_agent.waitForStarted());
        // waitForStarted() only proves that the process exists. The first key press needs an agent
        // that the manager can already see, hence the second wait.
        QVERIFY(QTest::qWaitFor([] { return OLHKRegistrationManager::isHelperAgentRunning(); }, 5000));

        // The counter tells a real hot key press from a test that calls showWindow() itself. The
        // handler is set before the bridge starts to observe, so an early notification finds it in
        // place.
        m_bridge.setHotKeyPressedHandler([this] {
            ++m_presses;
            m_panel.showWindow();
        });
        m_bridge.observeAgentNotifications();
        // The layout test polls for the spare key codes to be put back within the five seconds of
        // QTRY_VERIFY, so this delay has to stay well below that.
        m_panel.autoType()->typist()->setRestoreDelayMs(300);
    }

    void cleanupTestCase() {
        m_agent.terminate();
        m_agent.waitForFinished(3000);
        // Repeated here because a failed check in the layout test returns before its own reset and
        // would leave the server on "de".
        run(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
    }

    void hotKeyOpensThePanelAndReturnTypesUserNameAndPassword() {
        LoginForm form;
        // The form has to be active before the hot key is pressed, because the panel remembers the
        // window it was called from.
        QVERIFY(form.focus());
        // The agent holds Control+Alt+Backslash, the default.
        QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+backslash")}));
        QTRY_COMPARE_WITH_TIMEOUT(m_presses, 1, 5000);
        QWidget* panel = m_panel.window();
        QTRY_VERIFY(panel->isActiveWindow());
        // This remembered window is the one that gets the focus back and receives the typing.
        QCOMPARE(m_panel.previousWindow(), form.window.winId());
        QCOMPARE(m_panel.currentView(), OLHotKeyPanelController::ContentView::Results);

        auto* search = panel->findChild<QLineEdit*>(QStringLiteral("searchField"));
        QVERIFY(search->hasFocus());
        QTest::keyClicks(search, QStringLiteral("ban"));
        QTRY_COMPARE(m_panel.searchResults().size(), 1);
        QCOMPARE(m_panel.selectedEntry()->name(), QStringLiteral("Bank"));
        TestSupport::saveScreenshot(panel, QStringLiteral("quickaccess-results.png"));

        // The spy has to exist before Return is pressed, or a quick typingFinished signal would be
        // missed.
        QSignalSpy typed(&m_panel, &OLHotKeyPanelController::typingFinished);
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(typed.size(), 1, 8000);
        // The signal's first argument is the success flag; the second is the text printed when the
        // check fails.
        QVERIFY2(typed.at(0).at(0).toBool(), qPrintable(typed.at(0).at(1).toString()));
        QVERIFY(!panel->isVisible());
        // The keys reach the form through the X server, so the count is polled. Return comes last,
        // after "ann" and "hunter2", so once submitted is 1 both texts are complete and can be
        // compared without waiting.
        QTRY_COMPARE(form.submitted, 1);
        QCOMPARE(form.user->text(), QStringLiteral("ann"));
        QCOMPARE(form.password->text(), QStringLiteral("hunter2"));
    }

    void typesUnderAnotherLayoutAndCharactersOutsideIt() {
        QVERIFY(run(QStringLiteral("setxkbmap"), {QStringLiteral("de")}));
        // Gives the running programs time to take in the new key map before anything is typed with
        // it.
        QTest::qWait(300);
        LoginForm form;
        QVERIFY(form.focus());
        QVERIFY(showPanelAndFind(QStringLiteral("caf")));
        QLineEdit* search = searchField();
        QSignalSpy typed(&m_panel, &OLHotKeyPanelController::typingFinished);
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(typed.size(), 1, 8000);
        QVERIFY2(typed.at(0).at(0).toBool(), qPrintable(typed.at(0).at(1).toString()));
        QTRY_COMPARE(form.submitted, 1);
        QCOMPARE(form.user->text(), QStringLiteral("Zoë@Grüße€"));
        // A value is typed as it stands: its "<tab>" and "#[x]" are text.
        QCOMPARE(form.password->text(), QStringLiteral("p<tab>ß ł漢 #[x]"));
        // The spare key codes are put back.
        QTRY_VERIFY(m_panel.autoType()->typist()->remappedKeycodes().isEmpty());
        QVERIFY(run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}));
        QTest::qWait(300);
    }

    void fieldsAreTypedOneByOne() {
        LoginForm form;
        QVERIFY(form.focus());
        QVERIFY(showPanelAndFind(QStringLiteral("bank")));
        QWidget* panel = m_panel.window();
        // Right moves from the found entry to its list of fields and hands that list the focus.
        QTest::keyClick(searchField(), Qt::Key_Right);
        QCOMPARE(m_panel.currentView(), OLHotKeyPanelController::ContentView::Details);
        auto* fields = panel->findChild<QWidget*>(QStringLiteral("fieldsTableView"));
        QVERIFY(fields->hasFocus());
        QTest::keyClick(fields, Qt::Key_Down); // the password row
        QCOMPARE(m_panel.selectedField()->value(), QStringLiteral("hunter2"));
        TestSupport::saveScreenshot(panel, QStringLiteral("quickaccess-fields.png"));
        QSignalSpy typed(&m_panel, &OLHotKeyPanelController::typingFinished);
        QTest::keyClick(fields, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(typed.size(), 1, 8000);
        // The form's focus is in the user field, so the password value lands there: one field is
        // typed, without the user name before it.
        QTRY_COMPARE(form.user->text(), QStringLiteral("hunter2"));
        // The whole-entry typing would have moved on to the password field and submitted the form;
        // a single field leaves the count at 0.
        QCOMPARE(form.submitted, 0);
        // Back to the results for the next test.
        m_panel.showWindow();
        QTRY_VERIFY(panel->isActiveWindow());
        // The panel comes back on the details page it was left on, so Left is sent to the field
        // list. Without this step the next test would start on the wrong page.
        QTest::keyClick(fields, Qt::Key_Left);
        QCOMPARE(m_panel.currentView(), OLHotKeyPanelController::ContentView::Results);
        m_panel.close();
    }

    void escapeGivesTheFocusBack() {
        LoginForm form;
        QVERIFY(form.focus());
        m_panel.showWindow();
        QTRY_VERIFY(m_panel.window()->isActiveWindow());
        QTest::keyClick(searchField(), Qt::Key_Escape);
        // The panel hides at once, but the activation of the form passes through the X server and
        // has to be polled.
        QVERIFY(!m_panel.window()->isVisible());
        QTRY_VERIFY(form.window.isActiveWindow());
    }

    void theAgentStartsKeyloftWhenItDoesNotRun() {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        // This process owns the bus name. Giving it up makes Keyloft look stopped to the agent
        // although the test goes on running.
        QVERIFY(bus->unregisterService(QStringLiteral("app.keyloft.Keyloft")));
        const int before = m_presses;
        QVERIFY(pressHotKey(QStringLiteral("ctrl+alt+backslash")));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_launcher + QStringLiteral(".ran")), 5000);
        // Checked without waiting: the sentinel has to be there by the time the started program
        // has left its mark.
        QVERIFY(QFile::exists(KeyloftPaths::hotKeyLaunchSentinelPath()));
        // Masks out the read bit for others and expects nothing to remain, so other users cannot
        // read the sentinel.
        QCOMPARE(QFile(KeyloftPaths::hotKeyLaunchSentinelPath()).permissions() & QFileDevice::ReadOther,
                 QFileDevice::Permissions());
        // The press led to a start and not to a notification, so the handler was not called.
        QCOMPARE(m_presses, before);
        QFile::remove(KeyloftPaths::hotKeyLaunchSentinelPath());
        // The next hot key presses must find Keyloft running again. ServiceRegistered means that
        // the name is owned at once, not merely queued for.
        QCOMPARE(bus->registerService(QStringLiteral("app.keyloft.Keyloft")).value(),
                 QDBusConnectionInterface::ServiceRegistered);
    }

    void signalsFromAnotherSenderAreIgnored() {
        const int before = m_presses;
        // A second connection to the same bus has its own unique name. Path, interface and signal
        // name below are the genuine ones, so the sender is all that differs.
        QDBusConnection intruder =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("intruder"));
        QVERIFY(intruder.isConnected());
        intruder.send(QDBusMessage::createSignal(OLHKRegistrationManager::notificationPath(),
                                                 OLHKRegistrationManager::notificationInterface(),
                                                 OLHKRegistrationManager::hotKeyPressedNotification()));
        // Something that must not happen cannot be polled for, so this waits a fixed time before
        // comparing.
        QTest::qWait(500);
        QCOMPARE(m_presses, before);
        QVERIFY(!m_panel.window()->isVisible());
        QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
    }

    void theLockedPanelShowsOnlyItsUnlockForm() {
        // Something was found before the lock.
        QVERIFY(showPanelAndFind(QStringLiteral("bank")));
        QWidget* panel = m_panel.window();
        // Taken while the panel is unlocked, so the checks below look at the same field that held
        // "bank".
        QLineEdit* search = searchField();
        m_panel.close();
        // The panel is closed when the lock happens, so the old search has to be gone by the time
        // it is shown again.
        SealbaseManager::sharedManager()->reallyCloseDatabase();

        QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+backslash")}));
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(m_panel.currentView(), OLHotKeyPanelController::ContentView::Login);
        auto* pages = panel->findChild<QStackedWidget*>(QStringLiteral("placeholderView"));
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("loginView"));
        QVERIFY(m_panel.searchResults().isEmpty());
        QVERIFY(search->text().isEmpty());
        // The list's model is checked as well as searchResults(), since rows left in the view
        // would still name entries.
        QCOMPARE(panel->findChild<QListView*>(QStringLiteral("entriesTableView"))->model()->rowCount(), 0);
        QVERIFY(!search->isVisible());
        QCOMPARE(panel->height(), OLHotKeyPanelController::LoginHeight);
        QTRY_VERIFY(panel->isActiveWindow());
        TestSupport::saveScreenshot(panel, QStringLiteral("quickaccess-locked.png"));

        // A wrong password keeps the form; the right one shows the search.
        auto* password = panel->findChild<QLineEdit*>(QStringLiteral("passwordField"));
        QVERIFY(password->hasFocus());
        QTest::keyClicks(password, QStringLiteral("wrong"));
        QTest::keyClick(password, Qt::Key_Return);
        // The attempt gets time to finish; an immediate check would pass before the wrong password
        // had been tried.
        QTest::qWait(1500);
        QCOMPARE(m_panel.currentView(), OLHotKeyPanelController::ContentView::Login);
        QVERIFY(!SealbaseManager::sharedManager()->isDatabaseUnlocked());
        // Ensures that the right password is not appended to leftover text, which would give
        // "wrongcorrect horse".
        password->clear();
        QTest::keyClicks(password, QuickAccessDatabase::Password);
        QTest::keyClick(password, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_panel.currentView(), OLHotKeyPanelController::ContentView::Results, 10000);
        QVERIFY(SealbaseManager::sharedManager()->isDatabaseUnlocked());
        // The typed password must not stay in the hidden form after the unlock.
        QVERIFY(password->text().isEmpty());
        m_panel.close();
    }

    void launchAtLoginWritesTheLoginItemAndAnnouncesTheHotKey() {
        m_bridge.setHelperAgentProgram(QStringLiteral(SIDEWICK_PATH));
        // Shortens the pause before the new hot key is announced, so the polling below succeeds
        // soon.
        m_bridge.setAnnounceDelayMs(50);
        // Stored before launchAtLogin(), so that the new combination is already there when the hot
        // key is announced.
        UserDefaults::standard().setValue(
            QStringLiteral("OLSidewickAgentHotKeyPreferenceKey"),
            QVariantMap{{QStringLiteral("keyCode"), int(Qt::Key_K)}, {QStringLiteral("modifiers"), 0x1800}});
        m_bridge.launchAtLogin(true);
        const XdgAutostartEntry entry(QStringLiteral("app.keyloft.Sidewick"));
        QVERIFY(entry.exists());
        QCOMPARE(entry.executable(), QStringLiteral(SIDEWICK_PATH));
        QVERIFY(UserDefaults::standard().boolForKey(QStringLiteral("OLPreferenceLaunchAtLoginKey")));
        QCOMPARE(UserDefaults::standard().integerForKey(QStringLiteral("OLAgentVersionNumberKey")), 3);

        // The running agent now holds Control+Alt+K, announced a moment later.
        const int before = m_presses;
        // The condition presses the keys again on every poll until the agent has taken the new
        // combination. Several presses may therefore be counted, which is why the check is "more
        // than before" and not "one more".
        QTRY_VERIFY_WITH_TIMEOUT(pressHotKey(QStringLiteral("ctrl+alt+k")) && m_presses > before, 5000);
        m_panel.close();

        // Another process cannot move the hot key.
        QDBusConnection intruder = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("mover"));
        // A well-formed change signal with a properly encoded hot key, K replaced by J, so that a
        // refusal can only come from who sent it.
        QDBusMessage change = QDBusMessage::createSignal(QStringLiteral("/app/keyloft/Keyloft"),
                                                         OLHKRegistrationManager::notificationInterface(),
                                                         OLHKRegistrationManager::hotKeyChangedNotification());
        change << SidewickProtocol::encodeHotKey(
            {{QStringLiteral("keyCode"), int(Qt::Key_J)}, {QStringLiteral("modifiers"), 0x1800}});
        intruder.send(change);
        QTest::qWait(500);
        // Read after the wait, so that late notifications from the repeated K presses are already
        // in the count.
        const int now = m_presses;
        QVERIFY(pressHotKey(QStringLiteral("ctrl+alt+j")));
        QTest::qWait(500);
        QCOMPARE(m_presses, now);
        QDBusConnection::disconnectFromBus(QStringLiteral("mover"));

        m_bridge.launchAtLogin(false);
        QVERIFY(!entry.exists());
        QVERIFY(!UserDefaults::standard().boolForKey(QStringLiteral("OLPreferenceLaunchAtLoginKey")));
    }

private:
    // True means that xdotool ran, not that anyone reacted. The press enters through the X server,
    // as the agent's hot key needs; QTest's key events would stay inside this process.
    bool pressHotKey(const QString& keys) { return run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}); }
    QLineEdit* searchField() { return m_panel.window()->findChild<QLineEdit*>(QStringLiteral("searchField")); }
    // Shows the panel with the focus, searches for `text` and finds one entry.
    bool showPanelAndFind(const QString& text) {
        m_panel.showWindow();
        if (!QTest::qWaitFor([this] { return m_panel.window()->isActiveWindow(); }, 3000))
            return false;
        // An earlier test may have left its text in the field, and the new keys would be added to
        // it.
        searchField()->clear();
        QTest::keyClicks(searchField(), text);
        // Exactly one result is required: a search that finds none or two times out and gives
        // false.
        return QTest::qWaitFor([this] { return m_panel.searchResults().size() == 1; }, 3000);
    }
    QuickAccessDatabase m_database;
    QString m_launcher;
    QProcess m_agent;
    OLHKRegistrationManager m_bridge;
    OLHotKeyPanelController m_panel;
    int m_presses = 0;
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc has to be included
// after it.
KEYLOFT_TEST_MAIN(TestHotKeyPanel)
#include "tst_hotkeypanel.moc"
