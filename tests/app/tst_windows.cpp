// The auxiliary windows as a user meets them on a real X server: each opens at a size that
// shows its content, centred on the main window and inside the screen.
#include "support/ScriptedPrompts.h"
#include "support/TestMain.h"
#include "app/AppDelegate.h"
#include "mainwindow/EditWindowController.h"
#include "LockingFixture.h"
#include "quickaccess/MVPasswordGeneratorPanelController.h"
#include "document/OLCompactDatabaseWindowController.h"
#include "document/OLDocument.h"
#include "controls/OLFocusRingStyle.h"
#include "support/KeyboardWalk.h"
#include "document/OLDocumentController.h"
#include "preferences/OLPreferenceTabViewController.h"
#include "preferences/PreferenceController.h"
#include "util/WindowPlacement.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QtTest>

namespace {
const QString Password = QStringLiteral("window placement password");

// The window's centre lies on the main window's centre (within rounding), and it is on screen.
void verifyCentredOnScreen(QWidget* window, QWidget* main) {
    // The frame geometry includes the title bar and borders, so a window whose decorations stick
    // out past the work area fails too.
    const QRect frame = window->frameGeometry();
    const QRect screen = main->screen()->availableGeometry();
    // A failing check returns from this helper only: the centre check is then skipped, but the
    // calling test carries on with its next line.
    QVERIFY2(
        screen.contains(frame),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    const QPoint offset = frame.center() - main->frameGeometry().center();
    // Centres are whole pixels, so windows of odd and even size cannot line up exactly; up to 2
    // pixels either way are let through on each axis.
    QVERIFY2(std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2,
             qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
}

// A label shows all of its text: as wide as one line needs, or as tall as its wrapped lines.
bool showsAllText(const QLabel* label) {
    // A wrapped label trades width for height, so its size hint says little; what counts is the
    // height its text needs at the width it was really given.
    if (label->wordWrap())
        return label->height() >= label->heightForWidth(label->width());
    return label->width() >= label->sizeHint().width();
}
} // namespace

Q_DECLARE_METATYPE(QRect)

class TestWindows : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Owns the services once they are moved in; m_services only borrows them and must not be used
    // after this is reset.
    std::unique_ptr<AppDelegate> m_app;
    LockingServices* m_services = nullptr;
    OLDocument* m_doc = nullptr;
    ScriptedPrompts m_alerts;

    QWidget* mainWindow() { return m_doc->editWindowController()->window(); }

private slots:
    // Runs once before all tests, and the order matters: the scripted prompts stand in before any
    // code can ask a question, the database exists before the document is shown, and it is opened
    // with the same password before the application is told of the unlock. The later tests share
    // this one unlocked document.
    void initTestCase() {
        OLFocusRingStyle::install();
        Prompts::install(&m_alerts);
        QVERIFY(!makeTestDatabase(m_dir, Password).isEmpty());
        auto services = std::make_unique<LockingServices>();
        // Taken before the move below, which leaves the unique_ptr empty.
        m_services = services.get();
        m_app = std::make_unique<AppDelegate>(std::move(services));
        m_doc = showDocument(*m_app, *m_services, m_dir.path());
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow()));
        QVERIFY(SealbaseManager::sharedManager()->openKeyloftDatabaseWithPassword(Password));
        m_app->applicationDidUnlock();
    }

    void cleanupTestCase() {
        // The application goes first, while the prompts are still installed, so a question asked
        // during its teardown still reaches m_alerts.
        m_app.reset();
        Prompts::install(nullptr);
    }

    void centredFrame_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<bool>("constrain");
        QTest::addColumn<QRect>("expected");
        // Each size is halved before subtracting: 801 / 2 = 400 and 301 / 2 = 150, so x = 100 +
        // 400 - 150 = 350; likewise y = 100 + 300 - 100 = 300.
        QTest::newRow("centred, odd halves round down") << QRect(100, 100, 801, 601) << QRect(0, 0, 301, 201) << false
                                                        << QRect(100 + 400 - 150, 100 + 200, 301, 201);
        // 7/8 of 400 is 350, so the height drops from 500 to 350 and is centred after that: y =
        // 200 - 175 = 25.
        QTest::newRow("height held to 7/8 of the main window")
            << QRect(0, 0, 800, 400) << QRect(0, 0, 200, 500) << true << QRect(300, 25, 200, 350);
        // Centring gives y = 1000 - 250 = 750 and a bottom edge at 1250; the screen ends at 1000,
        // so y becomes 500 and the height stays.
        QTest::newRow("below the screen: bottom edge moved up")
            << QRect(0, 700, 800, 600) << QRect(0, 0, 200, 500) << false << QRect(300, 500, 200, 500);
        // Centring gives y = -200 - 150 = -350, which is raised to 0.
        QTest::newRow("above the screen: top edge moved down")
            << QRect(0, -400, 800, 400) << QRect(0, 0, 200, 300) << false << QRect(300, 0, 200, 300);
        QTest::newRow("left of the screen")
            << QRect(-500, 100, 600, 400) << QRect(0, 0, 300, 200) << false << QRect(0, 200, 300, 200);
        // Centring gives x = 1400 - 150 = 1250 and a right edge at 1550; moved back to 1280, x is
        // 980.
        QTest::newRow("right of the screen")
            << QRect(1100, 100, 600, 400) << QRect(0, 0, 300, 200) << false << QRect(980, 200, 300, 200);
        // Centring gives (1250, 800), past both the right and the bottom edge. The bottom is
        // corrected to y = 600 and x stays at 1250, so the vertical edges take precedence.
        QTest::newRow("off two edges: only the first is corrected")
            << QRect(1100, 700, 600, 600) << QRect(0, 0, 300, 400) << false << QRect(1250, 600, 300, 400);
    }
    void centredFrame() {
        QFETCH(QRect, main);
        QFETCH(QRect, window);
        QFETCH(bool, constrain);
        QFETCH(QRect, expected);
        const QRect screen(0, 0, 1280, 1000);
        QCOMPARE(WindowPlacement::centredFrame(main, window, screen, constrain), expected);
    }

    void preferencesShowEveryTab() {
        m_app->showPreferencePanel();
        PreferenceController* preferences = m_app->preferenceController();
        QWidget* window = preferences->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTabBar* tabs = preferences->contentViewController()->tabBar();
        // Every tab title in sight: no scroll arrows.
        QVERIFY2(tabs->width() >= tabs->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(tabs->width()).arg(tabs->sizeHint().width())));
        // A pane squeezed below its minimum width would cut off its controls. A pane of width 0 is
        // let through, as it has no size to judge.
        for (int i = 0; i < preferences->contentViewController()->count(); ++i) {
            QWidget* pane = preferences->contentViewController()->widget(i);
            QVERIFY2(pane->minimumSizeHint().width() <= pane->width() || pane->width() == 0,
                     qPrintable(pane->objectName()));
        }
        verifyCentredOnScreen(window, mainWindow());
        window->close();
    }

    // The main window's banner asks for a tab: the Settings window opens on it.
    void preferencesOpenOnTheRequestedTab() {
        m_app->showPreferencePanel();
        PreferenceController* preferences = m_app->preferenceController();
        // Leaves the closed window on the first tab, so the final comparison cannot pass on a
        // selection left by an earlier test.
        preferences->contentViewController()->setCurrentIndex(0);
        preferences->window()->close();
        QVERIFY(preferences->selectedTabIdentifier() != QLatin1String("SyncTabIdentifier"));
        // The signal is emitted directly in place of a click on the banner. Nothing else here
        // reopens the window, so the signal's receiver must both show it and pick the tab.
        emit m_doc->editWindowController()->preferencesTabRequested(QStringLiteral("SyncTabIdentifier"));
        QVERIFY(QTest::qWaitForWindowExposed(preferences->window()));
        QCOMPARE(preferences->selectedTabIdentifier(), QStringLiteral("SyncTabIdentifier"));
        preferences->window()->close();
    }

    // Every pane of the preference window is walked with Tab from its tab bar: each control
    // is reached and shows its focus.
    void preferencesWalkedByKeyboard() {
        m_app->showPreferencePanel();
        PreferenceController* preferences = m_app->preferenceController();
        QWidget* window = preferences->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Keyboard focus belongs to the active window, so the walk has to wait until the window
        // system has really activated this one.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        OLPreferenceTabViewController* tabs = preferences->contentViewController();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            KeyboardWalk::verifyTabChain(window, tabs->tabBar());
            // The failed state lasts until the test function ends, so once one tab fails, the tabs
            // after it are named as well; the first one named is where the trouble began.
            if (QTest::currentTestFailed())
                qWarning() << "on the tab" << tabs->tabText(i);
        }
        window->close();
    }

    void generatorOpensOverTheMainWindow() {
        // A main window near the screen's corner still gives a panel wholly on screen.
        mainWindow()->move(0, 0);
        // On X the window manager carries out a move asynchronously; the pause lets the new
        // position arrive before the panel is centred on it.
        QTest::qWait(50);
        m_doc->generatePassword();
        QWidget* panel = m_doc->passwordGeneratorController()->window();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        verifyCentredOnScreen(panel, mainWindow());
        QVERIFY(panel->width() >= panel->minimumSizeHint().width());
        panel->close();
    }

    void compactionResultShowsItsText() {
        m_doc->compactDatabase();
        OLCompactDatabaseWindowController* compact = m_doc->compactDatabaseWindowController();
        // Asks whether the button would show if its window did, so it can be polled whether or not
        // the window is up yet; the button marks the finished state.
        QTRY_VERIFY(compact->okButton()->isVisibleTo(compact->window()));
        QTRY_VERIFY(compact->window()->isVisible());
        // Handles pending layout events, so the labels are measured at their final sizes.
        QApplication::processEvents();
        QCOMPARE(compact->infoTextField()->text(), QStringLiteral("Compact completed"));
        QVERIFY(showsAllText(compact->infoTextField()));
        QVERIFY2(showsAllText(compact->moreInfoTextField()), qPrintable(compact->moreInfoTextField()->text()));
        QVERIFY(compact->window()->rect().contains(compact->okButton()->geometry()));
        QTest::mouseClick(compact->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!compact->window()->isVisible());
    }
};

KEYLOFT_TEST_MAIN(TestWindows)
#include "tst_windows.moc"
