// Manual sync through the real windows (offscreen): the sync pane, the toolbar's Start Sync,
// the sheet, the end of a run, and a second home exchanging changes through the same folder.
#include "../document/LoginFixture.h"
#include "../platform/corekeyloft/SyncHome.h"

#include "CategoryListRows.h"
#include "DMCategory.h"
#include "DMEntry.h"
#include "EditWindowContent.h"
#include "KeyloftSyncState.h"
#include "MVLogger.h"
#include "MVSession.h"
#include "MVSessionManager.h"
#include "MVSyncController.h"
#include "MVSyncSheetController.h"
#include "MainWindowToolbar.h"
#include "OLSyncPreferenceViewController.h"
#include "OLSyncRules.h"
#include "PreferenceController.h"
#include "SyncStatusButton.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
const QByteArray Key = QByteArray(32, '\x5c');
} // namespace

class TestSyncWindows : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LoginFixture> f;
    std::unique_ptr<QTemporaryDir> folder;
    QString chooserAnswer;

    SealbaseManager* manager() { return f->document->sealbaseManager(); }
    EditWindowController* window() { return f->document->editWindowController(); }
    QAction* syncItem() { return window()->toolbar()->actionForCommand(QStringLiteral("sync")); }

    // Home A: the document, unlocked over a database with the standard data and the sync key.
    void unlock() {
        SealbaseManager maker(f->databasePath());
        maker.setKdfIterations(LoginFixture::FastIterations);
        QVERIFY(maker.createKeyloftDatabaseWithPassword(LoginFixture::Password));
        OrlithSchemaManager schema(&maker);
        QVERIFY(schema.migrate(OrlithSchemaManager::CurrentSchemaVersion));
        QVERIFY(schema.installInitialData());
        maker.reallyCloseDatabase();
        f->openDocument();
        QVERIFY(manager()->openKeyloftDatabaseWithPassword(LoginFixture::Password));
        f->app.locked = false;
        f->document->loginComplete(window());
        countSheetShows();
        const auto sessionManager = MVSession::sharedSession().sessionClient().sessionManager();
        QVERIFY(sessionManager);
        QVERIFY(sessionManager->setSyncKey(Key));
        KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(true);
    }

    // The user picks the local folder in the Sync pane and chooses `path` with its button.
    void chooseFolderInPane(const QString& path) {
        OLSyncPreferenceViewController* pane = f->document->preferenceController()->syncPane();
        QVERIFY(pane);
        QComboBox* services = pane->syncServiceButton();
        const int local = services->findData(QStringLiteral("OLSyncTypeLocalFolder"));
        QVERIFY(local >= 0);
        services->setCurrentIndex(local);
        emit services->activated(local);
        QVERIFY(pane->changeLocalFolderButton()->isVisibleTo(pane));
        chooserAnswer = path;
        pane->changeLocalFolderButton()->click();
        QCOMPARE(pane->localFolderPathField()->text(), QDir(path).absolutePath());
    }

    // Start Sync from the toolbar, then the wait until the run has ended and its sheet closed.
    void syncFromToolbar() {
        const int shown = sheetShows;
        window()->validateToolbar();
        QVERIFY2(syncItem()->isEnabled(), qPrintable(syncItem()->toolTip()));
        syncItem()->trigger();
        QTRY_VERIFY2_WITH_TIMEOUT(sheetShows > shown,
                                  qPrintable(f->alerts.answeredTitles().join(u'/') + MVLogger::sharedLogger().getLogContents()),
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncSheetController()->isSheetVisible() &&
                                     !f->document->syncController()->syncInProgress(),
                                 30000);
    }

    // Counts the times the sync sheet was shown.
    int sheetShows = 0;
    class ShowCounter : public QObject {
    public:
        explicit ShowCounter(int* count) : m_count(count) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show)
                ++*m_count;
            return false;
        }
        int* m_count;
    };
    std::unique_ptr<ShowCounter> counter;
    void countSheetShows() {
        counter = std::make_unique<ShowCounter>(&sheetShows);
        f->document->syncSheetController()->window()->installEventFilter(counter.get());
    }

    QStringList shownNames() {
        window()->content()->selectCategoryRow(CategoryListRows::FirstCategory);
        QStringList names;
        for (const auto& entry : window()->content()->entries())
            names << entry->name();
        return names;
    }

private slots:
    void initTestCase() {
        OLSyncFolderBookmark::setChooser([this](const QString&, const QString&) { return chooserAnswer; });
    }

    void init() {
        UserDefaults::standard().removeObject(OLSyncTypePreferenceKey);
        UserDefaults::standard().removeObject(OLSyncLocalFolderBookmarkDataKey);
        f = std::make_unique<LoginFixture>();
        folder = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        KeyloftSyncState::sharedState().syncConfiguration().clearHaltingErrorAndRemoveFromUserDefaults();
        if (f->document)
            QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncController()->syncInProgress(), 30000);
        MVSessionManager::closeForSharedSession();
        MVSession::sharedSession().setEngine(nullptr);
        counter.reset();
        f.reset();
        MVSession::sharedSession().sessionClient().setSessionManager(nullptr);
        UserDefaults::standard().removeObject(OLSyncTypePreferenceKey);
        UserDefaults::standard().removeObject(OLSyncLocalFolderBookmarkDataKey);
    }

    void freshInstallToolbarItemIsDisabledWithItsToolTip() {
        unlock();
        window()->validateToolbar();
        QVERIFY(!syncItem()->isEnabled());
        QCOMPARE(syncItem()->toolTip(), QStringLiteral("Sync is currently disabled, open Preferences to enable"));
        QVERIFY(!window()->syncStatusButton()->isVisibleTo(window()->window()));
    }

    void haltingErrorIsAlertedOnceAndHoldsRunsOffUntilResumed() {
        // The folder was made by a device with another sync key.
        {
            SyncHome stranger(QByteArray(32, '\x11'), folder->path());
            QCOMPARE(stranger.syncText(), QString());
        }
        unlock();
        chooseFolderInPane(folder->path());
        SyncStatusButton* status = window()->syncStatusButton();
        QTRY_VERIFY(status->isVisibleTo(window()->window()));
        QCOMPARE(status->toolTip(), QStringLiteral("Local Folder Sync"));
        QCOMPARE(status->imageName(), QStringLiteral("service.folder"));

        f->alerts.addAnswer(0); // Dismiss
        syncFromToolbar();
        QTRY_COMPARE(f->alerts.answeredTitles().size(), 1);
        const Error halting = KeyloftSyncState::sharedState().syncConfiguration().haltingError();
        QVERIFY(halting);
        QCOMPARE(halting.code(), 13);
        QCOMPARE(f->alerts.answeredTitles().constFirst(), halting.localizedDescription());
        QCOMPARE(UserDefaults::standard().dictionaryForKey(OLSessionHaltingErrorKey).value("code").toInt(), 13);
        QCOMPARE(SyncStatusButton::menuItemFor(true, true, 4, false), QStringLiteral("Show Sync Error"));

        // The same error again is not alerted again.
        SyncStatusButton::reportHaltingError(halting, nullptr);
        QCOMPARE(f->alerts.answeredTitles().size(), 1);

        // Start Sync now only shows the error; "Resume Auto Sync" clears it.
        const int shown = sheetShows;
        f->alerts.addAnswer(1);
        syncItem()->trigger();
        QTRY_COMPARE(f->alerts.answeredTitles().size(), 2);
        QCOMPARE(sheetShows, shown);
        QTRY_VERIFY(!KeyloftSyncState::sharedState().syncConfiguration().haltingError());
        QVERIFY(!UserDefaults::standard().hasStoredValue(OLSessionHaltingErrorKey));
    }

    void changesTravelBetweenTwoHomesThroughTheChosenFolder() {
        unlock();
        chooseFolderInPane(folder->path());
        QCOMPARE(UserDefaults::standard().stringForKey(OLSyncTypePreferenceKey), QStringLiteral("OLSyncTypeLocalFolder"));
        syncFromToolbar();
        QVERIFY(f->alerts.answeredTitles().isEmpty());
        QVERIFY(QFileInfo::exists(folder->path() + QStringLiteral("/Keyloft/shards/keyloft-metadata.db")));
        QVERIFY(MVLogger::sharedLogger().getLogContents().contains(QStringLiteral("Started local sync folder Sync on")));

        // Home B joins the folder, adds an entry and syncs.
        {
            SyncHome other(Key, folder->path());
            QCOMPARE(other.syncText(), QString());
            const QString stamp = QStringLiteral("2026-01-01 10:00:00");
            other.exec(QStringLiteral("INSERT INTO categories (id, name, created_at, updated_at) VALUES (?, ?, ?, ?);"),
                       {QStringLiteral("b-category-1"), QStringLiteral("Home things"), stamp, stamp});
            other.exec(QStringLiteral("INSERT INTO entries (id, name, category_id, created_at, updated_at) "
                                      "VALUES (?, ?, ?, ?, ?);"),
                       {QStringLiteral("b-entry-1"), QStringLiteral("From the other home"),
                        QStringLiteral("b-category-1"), stamp, stamp});
            QCOMPARE(other.syncText(), QString());
        }

        QVERIFY(!shownNames().contains(QStringLiteral("From the other home")));
        syncFromToolbar();
        QVERIFY(f->alerts.answeredTitles().isEmpty());
        QVERIFY(shownNames().contains(QStringLiteral("From the other home")));
    }

    void folderRemovedBetweenRunsAsksForTheFolderAgain() {
        unlock();
        chooseFolderInPane(folder->path());
        syncFromToolbar();
        const QString path = folder->path();
        folder.reset();
        QVERIFY(!QFileInfo::exists(path));

        f->alerts.addAnswer(1); // Cancel
        syncItem()->trigger();
        QTRY_COMPARE(f->alerts.answeredTitles(),
                     QStringList{QStringLiteral("Your sync folder appears to have been moved since the last sync.")});
        QVERIFY(!f->document->syncController()->syncInProgress());

        // "Choose" with a new folder stores it and runs the sync there.
        QTemporaryDir replacement;
        chooserAnswer = replacement.path();
        f->alerts.addAnswer(0);
        syncItem()->trigger();
        QTRY_COMPARE(f->alerts.answeredTitles().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(replacement.path() + QStringLiteral("/Keyloft/shards/keyloft-metadata.db")),
                                 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncController()->syncInProgress(), 30000);
        bool stale = true;
        QCOMPARE(OLSyncFolderBookmark::resolve(UserDefaults::standard().dataForKey(OLSyncLocalFolderBookmarkDataKey),
                                               &stale),
                 QDir(replacement.path()).absolutePath());
        QVERIFY(!stale);
    }

    void folderReplacedAtItsPathIsStale() {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("sync"));
        QVERIFY(QDir().mkpath(path));
        const QByteArray data = OLSyncFolderBookmark::bookmarkDataForPath(path);
        bool stale = true;
        QCOMPARE(OLSyncFolderBookmark::resolve(data, &stale), QDir(path).absolutePath());
        QVERIFY(!stale);
        // Moved away, and another folder made in its place.
        QVERIFY(QDir().rename(path, root.filePath(QStringLiteral("moved"))));
        QVERIFY(QDir().mkpath(path));
        OLSyncFolderBookmark::resolve(data, &stale);
        QVERIFY(stale);
        QVERIFY(OLSyncFolderBookmark::bookmarkDataForPath(root.filePath(QStringLiteral("missing"))).isEmpty());
    }

    // Pictures of the pane, the sheet and the toolbar for a look by eye.
    void screenshots() {
        unlock();
        chooseFolderInPane(folder->path());
        QDir().mkpath(QStringLiteral(KEYLOFT_ARTIFACTS_DIR));
        const QString dir = QStringLiteral(KEYLOFT_ARTIFACTS_DIR "/");
        OLSyncPreferenceViewController* pane = f->document->preferenceController()->syncPane();
        pane->resize(520, 260);
        QVERIFY(pane->grab().save(dir + QStringLiteral("sync-pane.png")));
        MVSyncSheetController* sheet = f->document->syncSheetController();
        sheet->prepareForOperation(f->document->syncController()->titleForSyncOperation(1));
        sheet->window()->resize(420, 150);
        QVERIFY(sheet->window()->grab().save(dir + QStringLiteral("sync-sheet.png")));
        window()->validateToolbar();
        QVERIFY(window()->window()->grab().save(dir + QStringLiteral("sync-mainwindow.png")));
    }

    void cancelledRunLeavesBothSidesWhole() {
        unlock();
        chooseFolderInPane(folder->path());
        syncFromToolbar();
        const int before = int(DMEntry::getEntries().size());

        // Cancel as soon as the sheet appears, before the transport's first step.
        class CancelOnShow : public QObject {
        public:
            explicit CancelOnShow(QPushButton* button) : m_button(button) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Show)
                    m_button->click();
                return false;
            }
            QPushButton* m_button;
        } cancelOnShow(f->document->syncSheetController()->cancelButton());
        f->document->syncSheetController()->window()->installEventFilter(&cancelOnShow);
        const int shown = sheetShows;
        window()->validateToolbar();
        syncItem()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(sheetShows > shown, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncSheetController()->isSheetVisible() &&
                                     !f->document->syncController()->syncInProgress(),
                                 30000);
        QVERIFY(f->alerts.answeredTitles().isEmpty());
        QVERIFY2(MVLogger::sharedLogger().getLogContents().contains(QStringLiteral("Sync canceled by the user")),
                 qPrintable(MVLogger::sharedLogger().getLogContents()));
        QCOMPARE(int(DMEntry::getEntries().size()), before);

        // The folder still serves another home, which then gets everything of this one.
        SyncHome other(Key, folder->path());
        QCOMPARE(other.syncText(), QString());
        QCOMPARE(other.value(QStringLiteral("SELECT count(*) FROM entries;")).toInt(), before);
    }
};

QTEST_MAIN(TestSyncWindows)
#include "tst_syncwindows.moc"
