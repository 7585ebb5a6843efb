// Manual sync through the real windows (offscreen): the sync pane, the toolbar's Start Sync,
// the sheet, the end of a run, and a second home exchanging changes through the same folder.
#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "support/LoginFixture.h"
#include "support/SyncHome.h"

#include "mainwindow/CategoryListRows.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowSync.h"
#include "mainwindow/EntryCommands.h"
#include "platform/corekeyloft/KFSyncStatus.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionEngine.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "sync/MVSyncController.h"
#include "document/MVSyncSheetController.h"
#include "mainwindow/MainWindowToolbar.h"
#include "platform/foundation/NotificationCenter.h"
#include "sync/OLSyncInfoViewController.h"
#include "sync/OLSyncInfoWindowController.h"
#include "preferences/OLSyncPreferenceViewController.h"
#include "sync/OLSyncRules.h"
#include "sync/OLSyncServiceUnlinker.h"
#include "preferences/PreferenceController.h"
#include "sync/SyncInfoRowViewController.h"
#include "mainwindow/SyncStatusButton.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>

#include <atomic>

namespace {
// Home A and the other homes that join its folder share this key. The halting error test gives its
// stranger different bytes to provoke a mismatch.
const QByteArray Key = QByteArray(32, '\x5c');

// The database's own engine, with one detach held: the one a run asks for as it begins,
// before the transport's first step, waits until the test lets it go.
class HeldStartEngine final : public MVSessionEngine {
public:
    // The real engine does the work on the given manager; this class only delays one detach.
    explicit HeldStartEngine(std::shared_ptr<MVSessionManager> manager) : m_engine(std::move(manager)) {}
    // The next `passing` detaches go through; the one after waits for release().
    void holdAfter(int passing) { m_passing = passing; }
    // The semaphore counts, so a release that comes before the wait is not lost and the later
    // tryAcquire passes at once.
    void release() { m_released.release(); }
    // Tells that the hold was reached, not that it still lasts: the flag is not set back after the
    // release.
    bool held() const { return m_held; }

    void startSession() override { m_engine.startSession(); }
    void endSession(bool restartOperation, Done done) override {
        m_engine.endSession(restartOperation, std::move(done));
    }
    void detach(bool queueChanges, Done done) override {
        // fetch_sub returns the value before the subtraction. After holdAfter(1) the first detach
        // sees 1 and passes, the second sees 0 and is held, and later ones see -1 and below and
        // pass. The initial -1 therefore holds nothing until holdAfter is called.
        if (m_passing.fetch_sub(1) == 0) {
            m_held = true;
            // This blocks the calling thread, while the release comes from the main thread's event
            // filter. The hold thus works only for a detach that is made off the main thread.
            m_released.tryAcquire(1, 30000); // never for ever, should the test fail first
        }
        m_engine.detach(queueChanges, std::move(done));
    }

private:
    MVSyncSessionEngine m_engine;
    // Atomic because the test sets and reads these on the main thread while a run's detach uses
    // them on its own.
    std::atomic<int> m_passing{-1};
    std::atomic<bool> m_held{false};
    QSemaphore m_released;
};
} // namespace

class TestSyncWindows : public QObject {
    Q_OBJECT
private:
    // Made anew by init() for each test and torn down by cleanup(), so nothing of the document may
    // be kept from one test to the next.
    std::unique_ptr<LoginFixture> f;
    // The folder that the homes sync through. A test may reset it early to delete the directory
    // from disk.
    std::unique_ptr<QTemporaryDir> folder;

    // These helpers look the objects up on each call, because the fixture and its document are
    // replaced for every test.
    SealbaseManager* manager() { return f->document->sealbaseManager(); }
    EditWindowController* window() { return f->document->editWindowController(); }
    QAction* syncItem() { return window()->toolbar()->actionForCommand(QStringLiteral("sync")); }

    // Home A: the document, unlocked over a database with the standard data and the sync key.
    void unlock() {
        // The steps build on each other: the database is made before the document opens, the
        // password opens it, and the session manager is asked for only after loginComplete. The
        // sync key goes both to that manager and, as a flag, into the shared configuration.
        QVERIFY(f->makeDatabaseWithInitialData());
        f->openDocument();
        QVERIFY(manager()->openKeyloftDatabaseWithPassword(LoginFixture::Password));
        f->app.locked = false;
        f->document->loginComplete(window());
        // The counter is attached to the sheet's window, which belongs to the document, so it can
        // only be installed once the document is open.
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
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand to reach the pane as a click would.
        emit services->activated(local);
        // isVisibleTo asks whether the button would show if the pane did, so the pane need not be
        // on screen.
        QVERIFY(pane->changeLocalFolderButton()->isVisibleTo(pane));
        // The answer to the folder dialog is queued before the click that opens the dialog.
        f->alerts.addFile(path);
        pane->changeLocalFolderButton()->click();
        QCOMPARE(pane->localFolderPathField()->text(), QDir(path).absolutePath());
    }

    // Start Sync from the toolbar, then the wait until the run has ended and its sheet closed.
    void syncFromToolbar() {
        // The count is compared with its earlier value, because the sheet may open and close
        // between two polls, and because sheetShows keeps growing from run to run and from test to
        // test.
        const int shown = sheetShows;
        // Refreshes the enabled state first: triggering a disabled QAction does nothing, and the
        // wait below would then only time out.
        window()->validateToolbar();
        QVERIFY2(syncItem()->isEnabled(), qPrintable(syncItem()->toolTip()));
        syncItem()->trigger();
        // If no sheet appears, the failure message carries the alerts answered so far and the log,
        // which tell why the run did not start.
        QTRY_VERIFY2_WITH_TIMEOUT(
            sheetShows > shown,
            qPrintable(f->alerts.answeredTitles().join(u'/') + MVLogger::sharedLogger().getLogContents()), 10000);
        // Both conditions are needed before the next step: the sheet is gone and the controller
        // has finished its run.
        QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncSheetController()->isSheetVisible() &&
                                     !f->document->syncController()->syncInProgress(),
                                 30000);
    }

    // Counts the times the sync sheet was shown.
    int sheetShows = 0;
    // An event filter that only counts. It returns false, so the window still gets its Show event
    // and other filters on it still run.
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
    // Kept as a member because the filter must live as long as the sheet is watched; cleanup()
    // drops it before the fixture.
    std::unique_ptr<ShowCounter> counter;
    void countSheetShows() {
        counter = std::make_unique<ShowCounter>(&sheetShows);
        f->document->syncSheetController()->window()->installEventFilter(counter.get());
    }

    // Selects the first category row as a side effect and returns the entries listed there. An
    // entry of another category would be missing from the result even if it is in the database.
    QStringList shownNames() {
        window()->content()->selectCategoryRow(CategoryListRows::FirstCategory);
        QStringList names;
        for (const auto& entry : window()->content()->entries())
            names << entry->name();
        return names;
    }

private slots:
    void init() {
        // Removed before the fixture is built, so the document does not open with a service or a
        // folder left in the stored settings.
        UserDefaults::standard().removeObject(OLSyncTypePreferenceKey);
        UserDefaults::standard().removeObject(OLSyncLocalFolderBookmarkDataKey);
        f = std::make_unique<LoginFixture>();
        folder = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        // A halting error lives in the shared configuration and in the user defaults, and it would
        // hold off the runs of the next test.
        KeyloftSyncState::sharedState().syncConfiguration().clearHaltingErrorAndRemoveFromUserDefaults();
        // The run still uses the document and the session, so it has to end before they are taken
        // apart. The check covers a test that failed before it opened a document.
        if (f->document)
            QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncController()->syncInProgress(), 30000);
        // The order goes from the users to the used: the session manager is closed and the engine
        // dropped first, then the event filter, and then the fixture with its document.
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
        // Without a chosen service there is no status to show, so the button is hidden as well.
        QVERIFY(!window()->syncStatusButton()->isVisibleTo(window()->window()));
    }

    // The application's own defaults name the cloud as the service: that alone configures
    // nothing, so the status button stays hidden (and out of the keyboard's way) until the user
    // picks a service.
    void cloudAsTheDefaultOnlyKeepsTheStatusButtonHidden() {
        UserDefaults::standard().registerDefaults({{OLSyncTypePreferenceKey, QStringLiteral("OLSyncTypeMorvane")}});
        unlock();
        // The registered default alone already reads as service type 0, so the type by itself
        // cannot tell a chosen cloud from a default one.
        QCOMPARE(KeyloftSyncState::sharedState().syncConfiguration().syncServiceType(), 0);
        window()->refreshSyncStatus();
        QVERIFY(EditWindowController::keyloftCloudStatusHidden());
        QVERIFY(!window()->syncStatusButton()->isVisibleTo(window()->window()));
        window()->validateToolbar();
        QVERIFY(!syncItem()->isEnabled());

        chooseFolderInPane(folder->path());
        // Choosing a folder stores a service, and that makes the button appear.
        QTRY_VERIFY(window()->syncStatusButton()->isVisibleTo(window()->window()));
        // Registered defaults sit on the shared instance, and cleanup() only removes the stored
        // object, so the registration is replaced here.
        UserDefaults::standard().registerDefaults({{OLSyncTypePreferenceKey, QString()}});
    }

    // The session's apply callbacks through the real window: the 1 MiB boundary, one sheet for
    // overlapping announcements, coalesced progress, Cancel and the end.
    void largeChangesetSheetFollowsTheSessionsCallbacks() {
        unlock();
        EditWindowSync* sync = window()->sync();
        // Atomic because the completions run off the main thread, which the check of onMainThread
        // below confirms.
        std::atomic<int> completions{0};
        std::atomic<bool> onMainThread{false};
        const auto completion = [&] {
            // Keeps a true once it is set, so one completion on the main thread is enough to fail
            // the later check.
            onMainThread = onMainThread || QThread::currentThread() == qApp->thread();
            ++completions;
        };
        // 1048576 is exactly 1024 * 1024 and still counts as small. The completion is called all
        // the same, since the session waits for it before it applies the batch.
        window()->willApplyChangesetsOfSize(1048576, completion);
        QTRY_COMPARE(completions.load(), 1);
        QVERIFY(!sync->changesetBusyAlert());
        QVERIFY(!window()->applyingLargeChangeset());
        window()->numberOfChangesetBytesApplied(10); // no sheet: nothing to update
        QCoreApplication::processEvents();
        QVERIFY(!sync->changesetBusyAlert());

        window()->willApplyChangesetsOfSize(1048577, completion);
        // The completion is awaited first, so by the time the session may go on the sheet is
        // already up.
        QTRY_COMPARE(completions.load(), 2);
        QDialog* sheet = sync->changesetBusyAlert();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("messageLabel"))->text(),
                 QStringLiteral("Applying changes from Keyloft Cloud"));
        QCOMPARE(sync->changesetBusyText()->text(), QStringLiteral("Please wait"));
        QVERIFY(window()->applyingLargeChangeset());
        QCOMPARE(EditWindowSync::largeChangesetTotal(), quint64(1048577));
        // Editing and sync wait while the batch applies.
        window()->validateToolbar();
        QVERIFY(!syncItem()->isEnabled());
        QVERIFY(!window()->toolbar()->actionForCommand(QStringLiteral("addEntry"))->isEnabled());

        window()->willApplyChangesetsOfSize(5000000, completion);
        QTRY_COMPARE(completions.load(), 3);
        // The second announcement reuses the sheet and keeps the first total, 1048577, although it
        // named 5000000 bytes. Its completion is still called.
        QCOMPARE(sync->changesetBusyAlert(), sheet);
        QCOMPARE(EditWindowSync::largeChangesetTotal(), quint64(1048577));
        QVERIFY(!onMainThread.load());

        // A burst of progress calls: the first waits on the main thread, the rest are dropped.
        for (quint64 applied = 1000; applied <= 100000; applied += 1000)
            window()->numberOfChangesetBytesApplied(applied);
        // The loop made 100 calls, from 1000 to 100000 bytes, without returning to the event loop.
        // The text must therefore show 1000 bytes and not the last value. The expected string uses
        // the same locale formatting as the sheet.
        const QLocale locale;
        const QString first = QStringLiteral("Applying changes (%1/%2)")
                                  .arg(locale.formattedDataSize(1000), locale.formattedDataSize(1048577));
        QTRY_COMPARE(sync->changesetBusyText()->text(), first);
        // A further turn of the event loop proves that no later value was queued behind the first.
        QCoreApplication::processEvents();
        QCOMPARE(sync->changesetBusyText()->text(), first);
        QVERIFY(TestSupport::saveScreenshot(sheet, QStringLiteral("sync-changeset-busy.png")));
        // The earlier update has been delivered, so a new one is accepted. Applied bytes equal to
        // the total put the bar at its maximum.
        window()->numberOfChangesetBytesApplied(1048577);
        QTRY_COMPARE(sync->changesetBusyProgress()->value(), sync->changesetBusyProgress()->maximum());

        // Cancel asks the session manager; the sheet stays until the batch ends.
        const auto sessionManager = MVSession::sharedSession().sessionClient().sessionManager();
        sync->changesetBusyCancelButton()->click();
        QVERIFY(sessionManager->changesetApplicationCanceled());
        QCoreApplication::processEvents();
        QVERIFY(sheet->isVisible());
        window()->finishedApplyingChangeset();
        QTRY_VERIFY(!sync->changesetBusyAlert());
        QVERIFY(!window()->applyingLargeChangeset());
        // Progress that arrives after the end must not bring the sheet back.
        window()->numberOfChangesetBytesApplied(1);
        QCoreApplication::processEvents();
        QVERIFY(!sync->changesetBusyAlert());
        // The click left the cancel request on the session manager, so it is withdrawn once it has
        // been checked.
        sessionManager->resetChangesetApplicationCancel();
    }

    // A batch of more than 1 MiB from the other home: the sheet comes and goes with the run and
    // the new entry is listed.
    void largeChangesetFromTheOtherHomeShowsTheSheet() {
        unlock();
        chooseFolderInPane(folder->path());
        // Home A writes to the folder first, so the other home joins an existing store.
        syncFromToolbar();
        {
            SyncHome other(Key, folder->path());
            // The first sync takes in what home A left in the folder; the one after the inserts
            // sends the new rows.
            QCOMPARE(other.syncText(), QString());
            // 1500 * 1024 is 1536000 bytes, above the limit of 1048576. Random bytes hardly
            // compress, so the batch stays above the limit, and the fixed seed gives the same
            // picture on each run.
            QByteArray picture(1500 * 1024, Qt::Uninitialized);
            QRandomGenerator generator(23);
            generator.fillRange(reinterpret_cast<quint32*>(picture.data()), picture.size() / 4);
            const QString stamp = QStringLiteral("2026-01-01 10:00:00");
            other.exec(QStringLiteral("INSERT INTO categories (id, name, created_at, updated_at) VALUES (?, ?, ?, ?);"),
                       {QStringLiteral("b-category-big"), QStringLiteral("Big things"), stamp, stamp});
            other.exec(QStringLiteral("INSERT INTO entries (id, name, category_id, image, created_at, updated_at) "
                                      "VALUES (?, ?, ?, ?, ?, ?);"),
                       {QStringLiteral("b-entry-big"), QStringLiteral("A large picture"),
                        QStringLiteral("b-category-big"), picture, stamp, stamp});
            QCOMPARE(other.syncText(), QString());
        }
        int busyShows = 0;
        class BusyWatcher : public QObject {
        public:
            explicit BusyWatcher(int* count) : m_count(count) {}
            bool eventFilter(QObject* object, QEvent* event) override {
                // The filter sits on the application and sees the events of its many objects, so
                // the sheet is picked out by its object name.
                if (event->type() == QEvent::Show && object->objectName() == QLatin1String("changesetBusyAlert"))
                    ++*m_count;
                return false;
            }
            int* m_count;
        } watcher(&busyShows);
        // Installed on the application because the busy sheet does not exist before the run. It is
        // removed straight after the run, since the watcher is a local object.
        qApp->installEventFilter(&watcher);
        syncFromToolbar();
        qApp->removeEventFilter(&watcher);
        QVERIFY(f->alerts.answeredTitles().isEmpty());
        // One sheet for the whole run, however many times progress was reported.
        QCOMPARE(busyShows, 1);
        QTRY_VERIFY(!window()->sync()->changesetBusyAlert());
        QVERIFY(!window()->applyingLargeChangeset());
        QStringList categories;
        for (const auto& category : window()->content()->categories())
            categories << category->name();
        QVERIFY(categories.contains(QStringLiteral("Big things")));
    }

    // A background sync reloads the lists at once, or after the edit when one runs; the
    // mutation is announced at once in both cases.
    void backgroundSyncReloadsNowOrAfterTheEdit() {
        unlock();
        int mutations = 0;
        QObject context;
        NotificationCenter::defaultCenter().addObserver(QStringLiteral("OLDatabaseMutatedOutsideOfModelNotification"),
                                                        nullptr, &context, [&](const Notification&) { ++mutations; });
        const auto categoryNames = [this] {
            QStringList names;
            for (const auto& category : window()->content()->categories())
                names << category->name();
            return names;
        };
        // Writes straight to the database, so the lists learn of the row only through the
        // notification that follows.
        const auto insertCategory = [this](const QString& id, const QString& name) {
            const QString stamp = QStringLiteral("2026-01-01 10:00:00");
            QVERIFY(manager()->execute(
                QStringLiteral("INSERT INTO categories (id, name, created_at, updated_at) VALUES (?, ?, ?, ?);"),
                {id, name, stamp, stamp}));
        };

        insertCategory(QStringLiteral("bg-1"), QStringLiteral("Arrived in the background"));
        NotificationCenter::defaultCenter().post(MVBackgroundSyncNotification);
        // Checked without waiting: the mutation is announced while post() runs, whereas the reload
        // of the lists is awaited.
        QCOMPARE(mutations, 1);
        QTRY_VERIFY(categoryNames().contains(QStringLiteral("Arrived in the background")));

        window()->content()->selectCategoryRow(CategoryListRows::FirstCategory);
        window()->commands()->addEntry();
        QTRY_VERIFY(window()->isEditing());
        insertCategory(QStringLiteral("bg-2"), QStringLiteral("Arrived while editing"));
        NotificationCenter::defaultCenter().post(MVBackgroundSyncNotification);
        QCOMPARE(mutations, 2);
        // During an edit the reload is only noted in this flag. The turn of the event loop after
        // it shows that the list really is left alone.
        QVERIFY(window()->content()->dataNeedsReload());
        QCoreApplication::processEvents();
        QVERIFY(!categoryNames().contains(QStringLiteral("Arrived while editing")));
        bool ended = false;
        // Ending the edit carries out the noted reload, and the second category appears without
        // another notification.
        window()->endEditingWithCompletion([&] { ended = true; });
        QTRY_VERIFY(ended);
        QTRY_VERIFY(categoryNames().contains(QStringLiteral("Arrived while editing")));
    }

    // The information window over two folders: a row per remote with its CSNs, behind by the
    // local changes made since, and deletions that renumber the rows left.
    void syncInformationListsTheRemotes() {
        unlock();
        OLSyncInfoWindowController* info = f->document->syncInfoWC();
        OLSyncInfoViewController* page = info->contentViewController();
        info->showWindow();
        // With no remote yet the page shows its label in place of the list box; the end of this
        // test returns to the same state.
        QTRY_VERIFY(page->noSyncServicesLabel()->isVisibleTo(page));
        QVERIFY(!page->syncServicesBox()->isVisibleTo(page));

        chooseFolderInPane(folder->path());
        syncFromToolbar();
        QTemporaryDir second;
        chooseFolderInPane(second.path());
        syncFromToolbar();
        // The remotes changed while the window was open: the list was built again. Joining the
        // second folder sent a snapshot the first has not seen yet.
        QTRY_COMPARE(page->rows().size(), 2);
        // The rows keep the order in which the folders were joined: row 0 is the first folder, row
        // 1 the second.
        QCOMPARE(page->rows().at(0)->statusLabel()->text(), QStringLiteral("1 local unseen change"));
        QCOMPARE(page->rows().at(1)->statusLabel()->text(), QStringLiteral("Up to date"));
        // Going back to the first folder sends it the change it was missing, so neither remote is
        // behind afterwards.
        chooseFolderInPane(folder->path());
        syncFromToolbar();
        // Asks the page for its rows on each call, because the list is rebuilt and an older row
        // pointer may be gone.
        const auto statuses = [page] {
            QStringList out;
            for (SyncInfoRowViewController* row : page->rows())
                out << row->statusLabel()->text();
            return out;
        };
        QTRY_COMPARE(statuses(), (QStringList{QStringLiteral("Up to date"), QStringLiteral("Up to date")}));
        QVERIFY(page->syncServicesBox()->isVisibleTo(page));
        QVERIFY(!page->noSyncServicesLabel()->isVisibleTo(page));
        QStringList names;
        for (SyncInfoRowViewController* row : page->rows()) {
            names << row->nameLabel()->text();
            QCOMPARE(row->localCSNLabel()->text(), QString::number(row->localCSN()));
            QVERIFY(!row->lastSyncLabel()->text().isEmpty());
        }
        // The names of the temporary folders are random, so both lists are sorted before they are
        // compared.
        names.sort();
        QStringList expected{QStringLiteral("Local Folder (%1)").arg(QFileInfo(second.path()).fileName()),
                             QStringLiteral("Local Folder (%1)").arg(QFileInfo(folder->path()).fileName())};
        expected.sort();
        QCOMPARE(names, expected);

        // Two local changes: every remote is behind by two when the window is shown again.
        for (const QString& name : {QStringLiteral("Local one"), QStringLiteral("Local two")}) {
            const QString stamp = QStringLiteral("2026-01-01 10:00:00");
            QVERIFY(manager()->execute(
                QStringLiteral("INSERT INTO categories (id, name, created_at, updated_at) VALUES (?, ?, ?, ?);"),
                {name, name, stamp, stamp}));
            // Ending the session after each insert closes it as a change of its own, so two
            // inserts leave each remote two behind. The end is asynchronous and has to be awaited
            // before the next insert.
            MVSession::sharedSession().endSession();
            QTRY_VERIFY(!MVSession::sharedSession().isEndingSession());
        }
        // Showing the window again refreshes the counts.
        info->showWindow();
        QTRY_COMPARE(statuses(),
                     (QStringList{QStringLiteral("2 local unseen changes"), QStringLiteral("2 local unseen changes")}));

        info->window()->resize(560, 420);
        QVERIFY(TestSupport::saveScreenshot(info->window(), QStringLiteral("sync-info.png")));

        // Cancel keeps the row; Yes deletes it and the next row takes its place and index.
        const QString secondUuid = page->syncInfoArray().at(1).UUID;
        // Answer 0 is Cancel and answer 1 is Yes. Each is queued before the click that raises the
        // question.
        f->alerts.addAnswer(0);
        page->rows().at(0)->deleteButton()->click();
        QTRY_COMPARE(f->alerts.answeredTitles().size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(page->rows().size(), 2);
        f->alerts.addAnswer(1);
        page->rows().at(0)->deleteButton()->click();
        QTRY_COMPARE(page->rows().size(), 1);
        // The row that is left moves from index 1 to 0 and its button's tag must follow, or the
        // next click would name a row past the end of the list.
        QCOMPARE(page->rows().at(0)->deleteButton()->property("tag").toInt(), 0);
        QCOMPARE(page->syncInfoArray().at(0).UUID, secondUuid);
        const auto sessionManager = MVSession::sharedSession().sessionClient().sessionManager();
        // The session manager must have lost the remote too, not just the window's list.
        QCOMPARE(sessionManager->getSyncServicesInfo().size(), 1);
        f->alerts.addAnswer(1);
        page->rows().at(0)->deleteButton()->click();
        QTRY_VERIFY(page->rows().isEmpty());
        QVERIFY(page->noSyncServicesLabel()->isVisibleTo(page));
        QVERIFY(!page->syncServicesBox()->isVisibleTo(page));
        QVERIFY(sessionManager->getSyncServicesInfo().isEmpty());
        QVERIFY(f->alerts.answeredTitles().last().startsWith(
            QStringLiteral("Are you sure you wish to delete synchronization remote 'Local Folder' with UUID '")));

        info->window()->resize(560, 360);
        QVERIFY(TestSupport::saveScreenshot(info->window(), QStringLiteral("sync-info-empty.png")));
    }

    // Unlinking by service: what is signed out, which stored account row goes, and whether the
    // pane is told; a failed cloud discard changes nothing and says why.
    void unlinkingSignsOutOfTheChosenServiceOnly() {
        unlock();
        OLSyncPreferenceViewController* pane = f->document->preferenceController()->syncPane();
        QStringList signedOut;
        Error cloudError;
        // Replaces the unlinkers of service types 0, 2 and 3 with recorders. cloudError is
        // captured by reference, so setting it later makes the cloud's sign-out fail without
        // another registration.
        for (int service : {0, 2, 3})
            OLSyncServiceUnlinker::setUnlinker(service,
                                               [&signedOut, &cloudError, service](OLSyncServiceUnlinker::Done done) {
                                                   signedOut << QString::number(service);
                                                   done(service == 0 ? cloudError : Error());
                                               });
        const auto storeRow = [this](const QString& name) {
            QVERIFY(manager()->execute(QStringLiteral("INSERT INTO preferences (id, scope, name, value) "
                                                      "VALUES (lower(hex(randomblob(16))), '', ?, 'someone');"),
                                       {name}));
        };
        const auto rows = [this](const QString& name) {
            return manager()
                ->scalar(QStringLiteral("SELECT count(*) FROM preferences WHERE name = ?;"), {name})
                .toInt();
        };
        // One unlink with its expected effects. An empty string means that no unlinker is called
        // or that no account row goes.
        struct Case {
            const char* type;
            const char* signsOut; // the unlinker called, empty for none
            const char* rowGone;  // the account row deleted, empty for none
            bool paneTold;
        };
        const QList<Case> cases{{"OLSyncTypeDrive", "3", "OLGoogleDriveAccountNameKey", true},
                                {"OLSyncTypeDropbox", "2", "OLDropboxAccountNameKey", true},
                                {"OLSyncTypeDropbox", "2", "", true}, // again: no row left, signs out all the same
                                {"OLSyncTypeMorvane", "0", "", true},
                                {"OLSyncTypeLocalFolder", "", "", false},
                                {"OLSyncTypeWiFi", "", "", false},
                                {"OLSyncTypeNone", "", "", false}};
        storeRow(QStringLiteral("OLGoogleDriveAccountNameKey"));
        storeRow(QStringLiteral("OLDropboxAccountNameKey"));
        for (const Case& c : cases) {
            UserDefaults::standard().setString(OLSyncTypePreferenceKey, QString::fromLatin1(c.type));
            // Puts the pane into the linked state before each case, so a change to not linked can
            // only come from the unlink.
            pane->cloudAccountLinked();
            QTRY_VERIFY(pane->isCloudServiceLinked());
            // The counts from before the unlink are what is expected of a row that has to stay.
            // After the Dropbox case they are already 0.
            const int drive = rows(QStringLiteral("OLGoogleDriveAccountNameKey"));
            const int dropbox = rows(QStringLiteral("OLDropboxAccountNameKey"));
            signedOut.clear();
            f->document->unlinkCloudService();
            if (c.paneTold)
                QTRY_VERIFY2(!pane->isCloudServiceLinked(), c.type);
            // For services that do not tell the pane there is no event to wait for, so a short
            // pause gives a wrong change the time to appear.
            QTest::qWait(50);
            QCOMPARE(pane->isCloudServiceLinked(), !c.paneTold);
            QCOMPARE(signedOut.join(u','), QString::fromLatin1(c.signsOut));
            const QString gone = QString::fromLatin1(c.rowGone);
            // For the Drive case 0 rows are expected; in the other cases the count must be the
            // same as before.
            QCOMPARE(rows(QStringLiteral("OLGoogleDriveAccountNameKey")),
                     gone == QLatin1String("OLGoogleDriveAccountNameKey") ? 0 : drive);
            QCOMPARE(rows(QStringLiteral("OLDropboxAccountNameKey")),
                     gone == QLatin1String("OLDropboxAccountNameKey") ? 0 : dropbox);
        }
        // The cloud case in the list succeeded, and the later cases left the status it set alone.
        QCOMPARE(KeyloftSyncState::sharedState().keyloftCloudStatus().state, int(KFSyncStatus::Unauthorized));

        // The cloud refuses to discard its authorisation: an alert, and nothing else changes.
        UserDefaults::standard().setString(OLSyncTypePreferenceKey, QStringLiteral("OLSyncTypeMorvane"));
        // Set to Ready first, so that a status left unchanged can be told from the Unauthorized of
        // the earlier success.
        KeyloftSyncState::sharedState().setKeyloftCloudStatus(KFSyncStatus::statusReady());
        cloudError = Error(QStringLiteral("KFErrorDomain"), 7, QStringLiteral("Could not sign out"),
                           QStringLiteral("The server did not answer."));
        pane->cloudAccountLinked();
        QTRY_VERIFY(pane->isCloudServiceLinked());
        f->alerts.addAnswer(0);
        f->document->unlinkCloudService();
        QTRY_COMPARE(f->alerts.answeredTitles().value(0), QStringLiteral("Could not sign out"));
        QTest::qWait(50);
        QVERIFY(pane->isCloudServiceLinked());
        QCOMPARE(KeyloftSyncState::sharedState().keyloftCloudStatus().state, int(KFSyncStatus::Ready));
        // The unlinkers are static and their captures refer to locals of this test, so they are
        // taken off before it returns.
        for (int service : {0, 2, 3})
            OLSyncServiceUnlinker::setUnlinker(service, {});
    }

    // The status button's popovers: a long-running notice for a few seconds, a due state
    // message of the cloud once per configuration, a text kept while the window is not shown;
    // and a halting error reported by the cloud status is alerted once.
    void statusButtonPopoversAndCloudStatus() {
        unlock();
        // The popovers hang on the status button, which shows only once a service has been chosen.
        chooseFolderInPane(folder->path());
        EditWindowSync* sync = window()->sync();
        QWidget* main = window()->window();
        sync->presentPopoverOverKeyloftCloudButtonWithText(QStringLiteral("Kept for later"));
        // The main window is not shown yet, so the text is queued and no popover opens.
        QVERIFY(!sync->keyloftCloudPopover());
        QCOMPARE(sync->queuedPopoverText(), QStringLiteral("Kept for later"));
        main->show();
        QTRY_VERIFY(window()->syncStatusButton()->isVisible());
        sync->presentQueuedPopover();
        QVERIFY(sync->keyloftCloudPopover());
        // Presenting the queued text also uses it up, so it cannot appear a second time.
        QVERIFY(sync->queuedPopoverText().isNull());
        // Looks the popover up on each call, since one text may replace another and the popover
        // may have closed. The result is then a null string.
        const auto popoverText = [sync] {
            QFrame* popover = sync->keyloftCloudPopover();
            return popover ? popover->findChild<QLabel*>(QStringLiteral("textLabel"))->text() : QString();
        };
        QCOMPARE(popoverText(), QStringLiteral("Kept for later"));

        // A long-running notice replaces it and goes after its own display time, not at the
        // end of the one it replaced.
        QTest::qWait(1500);
        // Started when the first popover has already been open for 1.5 seconds. If the first one's
        // timer closed the notice, the notice would fall short of the 4500 ms demanded below.
        QElapsedTimer shownFor;
        shownFor.start();
        NotificationCenter::defaultCenter().post(MVSessionNotifyUserOfLongRunningSyncNotificationKey, nullptr,
                                                 {{QStringLiteral("text"), QStringLiteral("This sync takes a while")}});
        QTRY_COMPARE(popoverText(), QStringLiteral("This sync takes a while"));
        QVERIFY(TestSupport::saveScreenshot(sync->keyloftCloudPopover(), QStringLiteral("sync-popover.png")));
        QTRY_VERIFY_WITH_TIMEOUT(!sync->keyloftCloudPopover(), 20000);
        QVERIFY2(shownFor.elapsed() >= 4500, qPrintable(QString::number(shownFor.elapsed())));

        // Without a sync key the cloud's state message is due: shown once, until the
        // configuration changes; once nothing is due an open popover closes.
        KeyloftSyncState& state = KeyloftSyncState::sharedState();
        // State 3 together with a missing sync key is what makes the message due; setting the key
        // later in the test makes it lapse.
        state.syncConfiguration().setHasSyncKey(false);
        state.setCloudServiceState(3, QStringLiteral("Set up your sync key to sync"));
        state.setKeyloftCloudStatus(KFSyncStatus::statusReady());
        const auto postStatus = [] {
            NotificationCenter::defaultCenter().post(MVKeyloftCloudStatusNotification);
            // Handles the work queued by the notification before the caller looks at the popover.
            QCoreApplication::processEvents();
        };
        postStatus();
        QTRY_COMPARE(popoverText(), QStringLiteral("Set up your sync key to sync"));
        // The popover is closed by hand and the same status posted again: the message has been
        // shown for this configuration, so it must not reopen.
        sync->closePopover();
        postStatus();
        QTest::qWait(50);
        QVERIFY(!sync->keyloftCloudPopover());
        // A configuration change makes the same message due once more.
        NotificationCenter::defaultCenter().post(MVSyncConfigurationChangeNotification);
        QCoreApplication::processEvents();
        postStatus();
        QTRY_COMPARE(popoverText(), QStringLiteral("Set up your sync key to sync"));
        // With the key in place nothing is due, and the next status closes the open popover by
        // itself.
        state.syncConfiguration().setHasSyncKey(true);
        postStatus();
        QTRY_VERIFY(!sync->keyloftCloudPopover());

        // An error state whose error halts sync: alerted once.
        const Error halting(QStringLiteral("KFErrorDomain"), 12, QStringLiteral("Auto sync stopped"),
                            QStringLiteral("The server refused the changes."));
        // The error is put on the session, while the notification below carries only the Error
        // state.
        MVSession::sharedSession().setLastError(halting, true);
        f->alerts.addAnswer(0);
        const auto postError = [] {
            NotificationCenter::defaultCenter().post(
                MVKeyloftCloudStatusNotification, nullptr,
                {{MVKeyloftCloudStatusNotificationInfoKey, int(KFSyncStatus::Error)}});
        };
        postError();
        QTRY_COMPARE(f->alerts.answeredTitles(), QStringList{QStringLiteral("Auto sync stopped")});
        // The second identical status must add no alert, so the list of titles stays at one entry.
        postError();
        QTest::qWait(50);
        QCOMPARE(f->alerts.answeredTitles(), QStringList{QStringLiteral("Auto sync stopped")});
        QVERIFY(state.syncConfiguration().haltingError());
        // The session's error and the cloud's message are process-wide, so they are cleared for
        // the tests that follow.
        MVSession::sharedSession().setLastError(Error());
        state.setCloudServiceState(3, QString());
        main->hide();
    }

    // The unseen-changes text by how far a remote is behind (or ahead).
    void syncInformationRowStatus() {
        const QList<QPair<qint64, QString>> cases{{0, QStringLiteral("Up to date")},
                                                  {1, QStringLiteral("1 local unseen change")},
                                                  {5, QStringLiteral("5 local unseen changes")},
                                                  {-3, QStringLiteral("Up to date")}};
        for (const auto& [unseen, text] : cases) {
            SyncInfoRowViewController row;
            row.setRemoteInfo(MVSessionRemote{QStringLiteral("Dropbox"), QStringLiteral("me"), QStringLiteral("u-1"),
                                              10, 4, QStringLiteral("now")});
            // The status counts from the remote's 10 and not from its 4, which is only shown as
            // the remote CSN. A local CSN of 15 gives 5 unseen changes, while 7 gives -3, which
            // reads as up to date.
            row.setLocalCSN(10 + unseen);
            row.setRowIndex(3);
            // The setters come first, and the labels are checked after this call.
            row.viewWillAppear();
            QCOMPARE(row.statusLabel()->text(), text);
            QCOMPARE(row.nameLabel()->text(), QStringLiteral("Dropbox (me)"));
            QCOMPARE(row.remoteCSNLabel()->text(), QStringLiteral("4"));
            // The delete button carries the row index as its tag, so the page can tell which
            // remote to delete.
            QCOMPARE(row.deleteButton()->property("tag").toInt(), 3);
        }
    }

    void haltingErrorIsAlertedOnceAndHoldsRunsOffUntilResumed() {
        // The folder was made by a device with another sync key.
        {
            // The stranger's store in the folder is made with another key, so home A cannot join
            // it. The scope closes the stranger before home A begins.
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
        // The sheet still opens and closes, so the helper's waits hold even though the run ends in
        // an error.
        syncFromToolbar();
        QTRY_COMPARE(f->alerts.answeredTitles().size(), 1);
        const Error halting = KeyloftSyncState::sharedState().syncConfiguration().haltingError();
        QVERIFY(halting);
        QCOMPARE(halting.code(), 13);
        QCOMPARE(f->alerts.answeredTitles().constFirst(), halting.localizedDescription());
        // The error is also written to the user defaults, not just held in the configuration,
        // which is why cleanup() clears both.
        QCOMPARE(UserDefaults::standard().dictionaryForKey(OLSessionHaltingErrorKey).value("code").toInt(), 13);
        QCOMPARE(SyncStatusButton::menuItemFor(true, true, 4, false), QStringLiteral("Show Sync Error"));

        // The same error again is not alerted again.
        SyncStatusButton::reportHaltingError(halting, nullptr);
        QCOMPARE(f->alerts.answeredTitles().size(), 1);

        // Start Sync now only shows the error; "Resume Auto Sync" clears it.
        const int shown = sheetShows;
        // Answer 1 resumes and clears the error, whereas the 0 given before dismissed the alert
        // and left the error in force.
        f->alerts.addAnswer(1);
        syncItem()->trigger();
        QTRY_COMPARE(f->alerts.answeredTitles().size(), 2);
        // An unchanged count proves that the click started no run.
        QCOMPARE(sheetShows, shown);
        QTRY_VERIFY(!KeyloftSyncState::sharedState().syncConfiguration().haltingError());
        QVERIFY(!UserDefaults::standard().hasStoredValue(OLSessionHaltingErrorKey));
    }

    void changesTravelBetweenTwoHomesThroughTheChosenFolder() {
        QStringList reported;
        MVStatisticsMessenger::sharedMessenger().setSink([&](const QString& name, int) { reported << name; });
        unlock();
        chooseFolderInPane(folder->path());
        QCOMPARE(UserDefaults::standard().stringForKey(OLSyncTypePreferenceKey),
                 QStringLiteral("OLSyncTypeLocalFolder"));
        syncFromToolbar();
        QVERIFY(f->alerts.answeredTitles().isEmpty());
        QVERIFY(QFileInfo::exists(folder->path() + QStringLiteral("/Keyloft/shards/keyloft-metadata.db")));
        QVERIFY(
            MVLogger::sharedLogger().getLogContents().contains(QStringLiteral("Started local sync folder Sync on")));
        // The pattern keeps only action-14 to action-17. One successful run must report 14 and
        // then 15, once each, and other reported names do not matter.
        QCOMPARE(reported.filter(QRegularExpression(QStringLiteral("^action-1[4-7]$"))),
                 (QStringList{QStringLiteral("action-14"), QStringLiteral("action-15")}));
        // The sink writes to a local list, so it is removed from the shared messenger before the
        // test goes on.
        MVStatisticsMessenger::sharedMessenger().setSink({});

        // Home B joins the folder, adds an entry and syncs.
        {
            // The scope ends home B before home A syncs, so all that passes between them goes
            // through the folder.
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

        // The entry is already in the folder, but home A lists it only after a run of its own.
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
        // Resetting the QTemporaryDir deletes the directory, while its path stays stored as the
        // chosen folder.
        folder.reset();
        QVERIFY(!QFileInfo::exists(path));

        f->alerts.addAnswer(1); // Cancel
        syncItem()->trigger();
        QTRY_COMPARE(f->alerts.answeredTitles(),
                     QStringList{QStringLiteral("Your sync folder appears to have been moved since the last sync.")});
        // Cancel ends the matter without starting a run.
        QVERIFY(!f->document->syncController()->syncInProgress());

        // "Choose" with a new folder stores it and runs the sync there.
        QTemporaryDir replacement;
        // Two answers are queued: the file for the folder dialog and 0, "Choose", for the alert
        // that leads to it.
        f->alerts.addFile(replacement.path());
        f->alerts.addAnswer(0);
        syncItem()->trigger();
        QTRY_COMPARE(f->alerts.answeredTitles().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(replacement.path() + QStringLiteral("/Keyloft/shards/keyloft-metadata.db")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncController()->syncInProgress(), 30000);
        // Starts as true, so the later check proves that resolve() set it to false.
        bool stale = true;
        // The stored bookmark now leads to the new folder, so the choice made in the alert
        // replaced the one from the pane.
        QCOMPARE(OLSyncFolderBookmark::resolve(UserDefaults::standard().dataForKey(OLSyncLocalFolderBookmarkDataKey),
                                               &stale),
                 QDir(replacement.path()).absolutePath());
        QVERIFY(!stale);
    }

    void folderReplacedAtItsPathIsStale() {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("sync"));
        QVERIFY(QDir().mkpath(path));
        // Taken while the first directory is in place, so the bookmark belongs to that directory
        // and not merely to its path.
        const QByteArray data = OLSyncFolderBookmark::bookmarkDataForPath(path);
        bool stale = true;
        QCOMPARE(OLSyncFolderBookmark::resolve(data, &stale), QDir(path).absolutePath());
        QVERIFY(!stale);
        // Moved away, and another folder made in its place.
        QVERIFY(QDir().rename(path, root.filePath(QStringLiteral("moved"))));
        QVERIFY(QDir().mkpath(path));
        // The path exists again but it is another directory, and that alone makes the bookmark
        // stale.
        OLSyncFolderBookmark::resolve(data, &stale);
        QVERIFY(stale);
        QVERIFY(OLSyncFolderBookmark::bookmarkDataForPath(root.filePath(QStringLiteral("missing"))).isEmpty());
    }

    // Pictures of the pane, the sheet and the toolbar for a look by eye.
    void screenshots() {
        unlock();
        chooseFolderInPane(folder->path());
        OLSyncPreferenceViewController* pane = f->document->preferenceController()->syncPane();
        pane->resize(520, 260);
        QVERIFY(TestSupport::saveScreenshot(pane, QStringLiteral("sync-pane.png")));
        MVSyncSheetController* sheet = f->document->syncSheetController();
        // Prepares the sheet directly, without a run, so its picture does not depend on timing.
        sheet->prepareForOperation(f->document->syncController()->titleForSyncOperation(1));
        sheet->window()->resize(420, 150);
        QVERIFY(TestSupport::saveScreenshot(sheet->window(), QStringLiteral("sync-sheet.png")));
        window()->validateToolbar();
        QVERIFY(TestSupport::saveScreenshot(window()->window(), QStringLiteral("sync-mainwindow.png")));
    }

    void cancelledRunLeavesBothSidesWhole() {
        unlock();
        chooseFolderInPane(folder->path());
        syncFromToolbar();
        // The count after a finished run is the measure for both sides: home A after the cancelled
        // run and the other home at the end.
        const int before = int(DMEntry::getEntries().size());

        // Cancel as soon as the sheet appears, before the transport's first step: the run
        // waits at its start (the session's detach after the one Start Sync asks for) until
        // the click.
        auto engine = std::make_shared<HeldStartEngine>(MVSession::sharedSession().sessionClient().sessionManager());
        // The engine wraps the session manager already in use, so only the timing of one detach
        // changes. cleanup() removes it.
        MVSession::sharedSession().setEngine(engine);
        class CancelOnShow : public QObject {
        public:
            CancelOnShow(QPushButton* button, HeldStartEngine* engine) : m_button(button), m_engine(engine) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Show) {
                    // The click comes before the release. In the opposite order the run could take
                    // its first step before it knew of the cancel.
                    m_button->click();
                    m_engine->release();
                }
                return false;
            }
            QPushButton* m_button;
            HeldStartEngine* m_engine;
        } cancelOnShow(f->document->syncSheetController()->cancelButton(), engine.get());
        // Stands beside the ShowCounter on the same window. Both return false, so each of them
        // sees the Show event.
        f->document->syncSheetController()->window()->installEventFilter(&cancelOnShow);
        const int shown = sheetShows;
        window()->validateToolbar();
        QVERIFY(syncItem()->isEnabled());
        // Armed right before the trigger, so no earlier detach uses up the count. The detach asked
        // for by Start Sync passes, and the run's own is held.
        engine->holdAfter(1);
        syncItem()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(sheetShows > shown, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!f->document->syncSheetController()->isSheetVisible() &&
                                     !f->document->syncController()->syncInProgress(),
                                 30000);
        // Proves that the run really was stopped at its start; without this the checks below could
        // also pass for a cancel that came later.
        QVERIFY(engine->held());
        QVERIFY(f->alerts.answeredTitles().isEmpty());
        QVERIFY2(MVLogger::sharedLogger().getLogContents().contains(QStringLiteral("Sync canceled by the user")),
                 qPrintable(MVLogger::sharedLogger().getLogContents()));
        // The cancelled run neither added nor removed an entry in home A.
        QCOMPARE(int(DMEntry::getEntries().size()), before);

        // The folder still serves another home, which then gets everything of this one.
        SyncHome other(Key, folder->path());
        QCOMPARE(other.syncText(), QString());
        // A new home gets the full number of entries from the folder, so the cancelled run left
        // the store there complete.
        QCOMPARE(other.value(QStringLiteral("SELECT count(*) FROM entries;")).toInt(), before);
    }
};

KEYLOFT_TEST_MAIN(TestSyncWindows)
#include "tst_syncwindows.moc"
