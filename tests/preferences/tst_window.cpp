#include "OLGeneralPreferenceViewController.h"
#include "OLLockingPreferenceViewController.h"
#include "OLPasswordPreferenceViewController.h"
#include "OLPreferenceTabViewController.h"
#include "OLUpdatePreferenceViewController.h"
#include "PreferenceController.h"
#include "PreferencesFixture.h"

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
        controller.dismiss();
        QVERIFY(!controller.isWindowVisible());
        controller.showWindow();
        QVERIFY(controller.isWindowVisible());
        QCOMPARE(controller.lockingTabViewController(), locking);
        QCOMPARE(controller.window()->windowTitle(), PreferenceController::windowTitle());
    }
};

QTEST_MAIN(TestPreferenceWindow)
#include "tst_window.moc"
