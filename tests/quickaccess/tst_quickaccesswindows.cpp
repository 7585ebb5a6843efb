// The helper agent's getting-started window and the Rearview window.
#include "ApplicationDelegate.h"
#include "DMSql.h"
#include "MVOGettingStartedWindowController.h"
#include "NotificationCenter.h"
#include "OLRearviewWindowController.h"
#include "QuickAccessFixture.h"
#include "UserDefaults.h"

#include <QCheckBox>
#include <QDir>
#include <QMovie>
#include <QTableView>
#include <QTest>

namespace {
class LockState final : public ApplicationDelegate {
public:
    bool locked = true;
    bool isLocked() const override { return locked; }
    void setIsLocked(bool on) override { locked = on; }
    void terminate() override {}
};
} // namespace

class TestQuickAccessWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ApplicationDelegate::setShared(&m_app);
        QVERIFY(m_database.create());
        QDir().mkpath(QStringLiteral(KEYLOFT_ARTIFACTS_DIR));
    }
    void cleanupTestCase() { ApplicationDelegate::setShared(nullptr); }

    void gettingStartedFollowsTheLockAndEnablesTheAgent() {
        m_app.locked = true;
        UserDefaults::standard().setBool(QStringLiteral("OLPreferenceLaunchAtLoginKey"), true);
        MVOGettingStartedWindowController controller;
        QList<bool> launches;
        controller.setLaunchAtLogin([&launches](bool on) { launches << on; });
        controller.showWindow();
        auto* box = controller.window()->findChild<QCheckBox*>(QStringLiteral("preferenceButton"));
        QVERIFY(box->isChecked());
        QVERIFY(!box->isEnabled());
        QCOMPARE(box->toolTip(), QStringLiteral("Unlock Keyloft to enable Sidewick"));
        QVERIFY(controller.movie()->isValid());
        QVERIFY(controller.movie()->frameCount() > 1);
        QCOMPARE(controller.movie()->state(), QMovie::Running);
        controller.window()->grab().save(QStringLiteral(KEYLOFT_ARTIFACTS_DIR "/quickaccess-gettingstarted.png"));

        NotificationCenter::defaultCenter().post(QStringLiteral("OLApplicationDidUnlockNotification"));
        QVERIFY(box->isEnabled());
        QVERIFY(box->toolTip().isEmpty());
        // A click on a box that already shows the agent enabled still enables it, then closes.
        box->click();
        QCOMPARE(launches, QList<bool>{true});
        QTRY_VERIFY(!controller.window()->isVisible());
        NotificationCenter::defaultCenter().post(QStringLiteral("OLApplicationWillLockNotification"));
        QVERIFY(!box->isEnabled());
    }

    void rearviewListsOrdinaryEntriesOldestUpdateFirst() {
        const DMEntryPtr newer = QuickAccessDatabase::makeEntry(QStringLiteral("Newer"), {});
        const DMEntryPtr older = QuickAccessDatabase::makeEntry(QStringLiteral("Older"), {});
        const DMEntryPtr note = QuickAccessDatabase::makeEntry(QStringLiteral("A note"), {}, DMEntry::EntryTypeNote);
        DMSql::exec(QStringLiteral("UPDATE entries SET updated_at = ? WHERE id = ?"),
                    {QStringLiteral("2020-01-01 10:00:00"), older->key()});
        DMSql::exec(QStringLiteral("UPDATE entries SET updated_at = ? WHERE id = ?"),
                    {QStringLiteral("2019-01-01 10:00:00"), note->key()});
        DMSql::exec(QStringLiteral("UPDATE entries SET updated_at = ? WHERE id = ?"),
                    {QStringLiteral("2024-05-01 10:00:00"), newer->key()});

        OLRearviewWindowController controller;
        QStringList selected;
        controller.setSelectEntryHandler([&selected](const QString& guid) { selected << guid; });
        controller.showWindow();
        QStringList names;
        for (const DMEntryPtr& entry : controller.entries())
            names << entry->name();
        QCOMPARE(names, (QStringList{QStringLiteral("Older"), QStringLiteral("Newer")}));
        auto* table = controller.window()->findChild<QTableView*>(QStringLiteral("tableView"));
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("Older"));
        controller.window()->grab().save(QStringLiteral(KEYLOFT_ARTIFACTS_DIR "/quickaccess-rearview.png"));

        controller.doubleClickEntry(5); // below the last row
        QVERIFY(selected.isEmpty());
        table->setCurrentIndex(table->model()->index(1, 0));
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(selected, QStringList{newer->key()});

        // A snapshot: a later entry shows only when the list is fetched again.
        QuickAccessDatabase::makeEntry(QStringLiteral("Latest"), {});
        QCOMPARE(table->model()->rowCount(), 2);
        controller.loadData();
        QCOMPARE(table->model()->rowCount(), 3);
    }

private:
    LockState m_app;
    QuickAccessDatabase m_database;
};

QTEST_MAIN(TestQuickAccessWindows)
#include "tst_quickaccesswindows.moc"
