/*
 * Checks the preference window as a whole: the order of its tabs, selection by identifier, closing
 * and reopening, and its ties to the main window's menus. A PreferenceController builds the window
 * and its panes, and the tests reach both through it. The delegate and statistics recorders are
 * created before each controller and, as locals, are destroyed after it. The last test needs no
 * window and runs one pane over its own settings file.
 */
#include "support/TestMain.h"
#include "preferences/OLGeneralPreferenceViewController.h"
#include "preferences/OLLockingPreferenceViewController.h"
#include "preferences/OLPasswordPreferenceViewController.h"
#include "preferences/OLPreferenceTabViewController.h"
#include "preferences/OLUpdatePreferenceViewController.h"
#include "preferences/PreferenceController.h"
#include "PreferencesFixture.h"

#include "platform/foundation/UserDefaults.h"

#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

// The preference window: its panes in their fixed order and the tab chosen by identifier.
class TestPreferenceWindow : public QObject {
    Q_OBJECT
private slots:
    void tabsInOrder() {
        RecordingPreferencesDelegate app;
        StatisticsRecorder statistics;
        PreferenceController controller;
        OLPreferenceTabViewController* tabs = controller.contentViewController();
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 5);
        const QStringList labels{"General", "Sync", "Locking", "Passwords", "Updates"};
        for (int i = 0; i < labels.size(); ++i)
            QCOMPARE(tabs->tabText(i), labels.at(i));

        QVERIFY(controller.generalTabViewController());
        // Comparing widget pointers ties each accessor to its position, which matching tab titles
        // alone would not prove.
        QCOMPARE(tabs->widget(0), controller.generalTabViewController());
        QVERIFY(controller.syncTabViewController());
        QCOMPARE(tabs->widget(1), controller.syncTabViewController());
        QVERIFY(controller.lockingTabViewController());
        QCOMPARE(tabs->widget(2), controller.lockingTabViewController());
        QVERIFY(controller.passwordTabViewController());
        QCOMPARE(tabs->widget(3), controller.passwordTabViewController());
        QVERIFY(controller.updateTabViewController());
        QCOMPARE(tabs->widget(4), controller.updateTabViewController());
    }

    void showsTabByIdentifier() {
        RecordingPreferencesDelegate app;
        StatisticsRecorder statistics;
        PreferenceController controller;
        // No showWindow() comes first: choosing a tab by identifier must also open the window.
        controller.showTabWithIdentifier(PreferenceController::syncTabIdentifier());
        QVERIFY(controller.isWindowVisible());
        QCOMPARE(controller.contentViewController()->currentIndex(), int(PreferenceController::SyncTab));
        QCOMPARE(controller.selectedTabIdentifier(), QStringLiteral("SyncTabIdentifier"));

        // An unknown identifier leaves the selection as it was.
        controller.showTabWithIdentifier(QStringLiteral("NoSuchTab"));
        QCOMPARE(controller.contentViewController()->currentIndex(), int(PreferenceController::SyncTab));
    }

    void closingKeepsThePanes() {
        RecordingPreferencesDelegate app;
        StatisticsRecorder statistics;
        PreferenceController controller;
        controller.showWindow();
        OLLockingPreferenceViewController* locking = controller.lockingTabViewController();
        // Dismissing hides the window without destroying it, so the locking pane must have the
        // same address after the window is shown again.
        controller.dismiss();
        QVERIFY(!controller.isWindowVisible());
        controller.showWindow();
        QVERIFY(controller.isWindowVisible());
        QCOMPARE(controller.lockingTabViewController(), locking);
        QCOMPARE(controller.window()->windowTitle(), PreferenceController::windowTitle());
    }

    // The Window menu's item of Settings, and the main window's shortcuts while Settings is
    // the active window.
    void windowMenuItemAndShortcuts() {
        RecordingPreferencesDelegate app;
        StatisticsRecorder statistics;
        QMainWindow main;
        QMenu* window = main.menuBar()->addMenu("&Window");
        QAction* item = window->addAction("Settings");
        // The tag property marks this action as the Settings item. The static
        // setWindowMenuItemVisible receives only a flag, so the item has to carry the mark before
        // that call.
        item->setProperty("tag", PreferenceController::WindowMenuItemTag);
        item->setVisible(false);
        QMenu* file = main.menuBar()->addMenu("&File");
        QAction* newEntry = file->addAction("New Entry");
        newEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
        int triggered = 0;
        connect(newEntry, &QAction::triggered, this, [&triggered] { ++triggered; });
        main.show();

        PreferenceController controller;
        controller.showWindow();
        // Adds the main window's actions to the Settings window too. A Qt shortcut normally fires
        // only in the active window that holds its action, so without this Ctrl+N would do nothing
        // while Settings is in front.
        controller.forwardShortcutsOf(main.menuBar());
        PreferenceController::setWindowMenuItemVisible(true);
        QVERIFY(item->isVisible() && item->isEnabled());
        QVERIFY(controller.window()->actions().contains(newEntry));
        controller.window()->activateWindow();
        // Activation is granted by the window system some time after the request, and the shortcut
        // is not matched until the window is active.
        QTRY_VERIFY(controller.window()->isActiveWindow());
        QTest::keyClick(controller.window(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(triggered, 1);
        controller.dismiss();
        QVERIFY(!controller.isWindowVisible());
        // Dismissing both hides and disables the item. Showing the window alone is not relied on
        // to bring it back, so the test calls setWindowMenuItemVisible again below.
        QVERIFY(!item->isVisible() && !item->isEnabled());
        // Shown again: the item comes back; Escape dismisses it.
        controller.showWindow();
        PreferenceController::setWindowMenuItemVisible(true);
        QVERIFY(item->isVisible());
        QTest::keyClick(controller.window(), Qt::Key_Escape);
        QVERIFY(!controller.isWindowVisible());
        QVERIFY(!item->isVisible());
    }

    void tabsFitWithoutScrolling() {
        RecordingPreferencesDelegate app;
        StatisticsRecorder statistics;
        PreferenceController controller;
        controller.showWindow();
        QTabBar* bar = controller.contentViewController()->tabBar();
        QVERIFY(!bar->usesScrollButtons());
        // The size hint is the width at which every tab fits in full, so a longer label or a sixth
        // tab that outgrows the window fails here.
        QVERIFY(controller.window()->width() >= bar->sizeHint().width());
        QVERIFY(bar->width() >= bar->sizeHint().width());
    }

    void labelsOrderIsASetting() {
        QTemporaryDir dir;
        // The pane keeps using this store through a plain pointer, so the store is declared first
        // and destroyed last.
        UserDefaults defaults(dir.filePath("p.conf"));
        RecordingPreferencesDelegate app;
        OLGeneralPreferenceViewController pane(nullptr, &defaults);
        QComboBox* sort = pane.sortLabelsPopupButton();
        QCOMPARE(sort->currentIndex(), 0);
        sort->setCurrentIndex(1);
        // Sent by hand because setCurrentIndex alone does not count as a user's choice in Qt.
        emit sort->activated(1);
        QCOMPARE(defaults.integerForKey("OLCustomizeLabelsSortKey"), 1);
        // Covers the other direction: after the choice stored 1, writing 0 to the key must move
        // the pop-up back to its first entry without any signal from the control.
        defaults.setInteger("OLCustomizeLabelsSortKey", 0);
        QCOMPARE(sort->currentIndex(), 0);
    }
};

KEYLOFT_TEST_MAIN(TestPreferenceWindow)
#include "tst_window.moc"
