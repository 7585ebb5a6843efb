/*
 * Checks the work a document does around an unlock, above all in loginComplete: the order of its
 * steps, the requests and warnings it takes up, and the entry it selects. init gives each run a
 * new LoginFixture, and most tests call unlock, which opens a fresh database and puts a recording
 * object in place of the window's lists. The tests then start the work themselves and read the
 * outcome from postLoginLog, f->app, f->alerts and the recorded calls. Some results arrive through
 * the event loop, so they are polled. Preferences go through the shared UserDefaults::standard(),
 * so many tests remove the keys they set.
 */
#include "support/TestMain.h"
#include "support/LoginFixture.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMField.h"
#include "platform/datamodel/DMNotifications.h"
#include "platform/datamodel/DMPreferences.h"
#include "platform/datamodel/DMType.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/EntrySortOrder.h"
#include "mainwindow/CategoryListRows.h"
#include "util/KeyloftPaths.h"
#include "quickaccess/MVOGettingStartedWindowController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/foundation/NotificationCenter.h"
#include "document/OLDocumentController.h"
#include "document/OLEntrySelectionTarget.h"
#include "document/OLLoginNotifications.h"
#include "quickaccess/OLHotKeyPanelController.h"
#include "controls/OLTableView.h"

#include <QLineEdit>
#include <QtTest>

namespace {
// The main window's lists as the selection after an unlock sees them.
class RecordingSelection final : public OLEntrySelectionTarget {
public:
    QList<int> emptyRows; // category rows whose entry list is empty
    // One line of text for each call, such as "row 1", "category Alpha", "entry Kept" or "edit".
    // Tests compare the whole list, so order and repeated calls count too.
    QStringList calls;
    // The row chosen last, or -1 before the first choice. entryListIsEmpty answers for this row,
    // so the caller has to select a row before it asks.
    int row = -1;
    void selectCategoryRow(int r) override {
        row = r;
        calls << QStringLiteral("row %1").arg(r);
    }
    bool entryListIsEmpty() const override { return emptyRows.contains(row); }
    // Leaves row as it is, so a selection by category does not change what entryListIsEmpty
    // answers. The pointer is used unchecked and must not be null.
    void selectCategory(const QSharedPointer<DMCategory>& c) override {
        calls << QStringLiteral("category ") + c->name();
    }
    void selectEntry(const QSharedPointer<DMEntry>& e) override { calls << QStringLiteral("entry ") + e->name(); }
    void editEntry() override { calls << QStringLiteral("edit"); }
};

// The scope under which tests write preferences into the database, both through DMPreferences and
// by plain SQL. It has to be the scope the program reads, or the stored values would not be found.
const QString Scope = KeyloftPaths::applicationIdentifier();
const QString EnabledName = QStringLiteral("OLAutolockEnabledPreferenceKey");
const QString DurationName = QStringLiteral("OLAutolockTimerDurationPreferenceKey");
} // namespace

class TestPostLogin : public QObject {
    Q_OBJECT
private:
    // Held by pointer so that every test function and data row can have a new one: init creates it
    // and cleanup destroys it.
    std::unique_ptr<LoginFixture> f;
    // The document keeps a pointer to this object. cleanup destroys the fixture while the object
    // is still alive, so the pointer does not dangle.
    RecordingSelection selection;
    // Goes through the document, so the tests call it only after openDocument.
    SealbaseManager* manager() { return f->document->sealbaseManager(); }

    // An unlocked document over a fresh database, as the unlock screen leaves it.
    void unlock() {
        // The database has to be there before the document opens, and the recording target is set
        // before the password is given, so that no selection goes elsewhere. loginComplete is not
        // called here: tests first set up what it should find.
        f->makeDatabase();
        f->openDocument();
        f->document->setSelectionTarget(&selection);
        QVERIFY(manager()->openKeyloftDatabaseWithPassword(LoginFixture::Password));
    }

    // Saves the entry at once, because the tests go on to find it through the database, by its key
    // or by loading the lists.
    QSharedPointer<DMEntry> addEntry(const QString& name, const QString& categoryName) {
        QSharedPointer<DMCategory> category = DMCategory::categoryWithName(categoryName);
        auto entry = QSharedPointer<DMEntry>::create();
        entry->setName(name);
        entry->setCategory(category);
        entry->save();
        return entry;
    }

private slots:
    // Qt Test calls this before each data row as well as before each plain test function. The
    // recorder is replaced too, or the calls and empty rows of one run would leak into the next.
    void init() {
        f = std::make_unique<LoginFixture>();
        selection = RecordingSelection();
    }
    void cleanup() { f.reset(); }

    void stepsRunInOrder() {
        // Set before loginComplete runs, as the expected lists below begin with the screen lock
        // observation.
        UserDefaults::standard().setBool(QStringLiteral("OLPreferenceLockWithScreenKey"), true);
        unlock();
        bool unlockPosted = false;
        QObject context;
        // Added before loginComplete, which posts the notification while it runs. The flag is
        // checked without a return to the event loop, so the post has to be synchronous.
        NotificationCenter::defaultCenter().addObserver(OLApplicationDidUnlockNotification, nullptr, &context,
                                                        [&](const Notification&) { unlockPosted = true; });
        f->document->loginComplete(f->document->editWindowController());
        // The app sees three calls, while the document's own log below has twelve steps.
        // loadAutolockConfiguration is a call without a log entry of its own. The extra
        // parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(f->app.calls, (QStringList{"screenLockObservation", "loadAutolockConfiguration", "autolockTimer"}));
        // loadData comes before selectLastEntry because an entry can be selected only once the
        // lists are filled. A new step in loginComplete has to be added here at its place.
        QCOMPARE(f->document->postLoginLog(),
                 (QStringList{"screenLockObservation", "autolockTimer", "session", "stagedAutoFill",
                              "syncConfiguration", "contentView", "didUnlockNotification", "loadData",
                              "syncNotifications", "legacySyncSettings", "selectLastEntry", "endSessionPolling"}));
        QVERIFY(unlockPosted);
        QVERIFY(MVSession::sharedSession().isSessionRunning());
        // QCOMPARE wants both sides to have the same type, and the cast also gives the address of
        // the interface part, which may differ from that of the controller.
        QCOMPARE(MVSession::sharedSession().applyDelegate(),
                 static_cast<MVSessionApplyDelegate*>(f->document->editWindowController()));
        QVERIFY(!f->app.locked);
        UserDefaults::standard().removeObject(QStringLiteral("OLPreferenceLockWithScreenKey"));
    }

    void requestsThatWaitedAreTakenUpAfterTheUnlock_data() {
        QTest::addColumn<bool>("launchedAgent");
        QTest::addColumn<QStringList>("taken");
        // A waiting sign-in link is the first of the prompts after an unlock, not taken here.
        QTest::newRow("ordinary launch") << false << QStringList{"respondToOpenFileRequest"};
        // An empty list means that neither request is taken up, though both are waiting.
        QTest::newRow("launched by the helper's hot key") << true << QStringList{};
    }

    void requestsThatWaitedAreTakenUpAfterTheUnlock() {
        QFETCH(bool, launchedAgent);
        QFETCH(QStringList, taken);
        unlock();
        // The waiting requests are set between the unlock and loginComplete, so only loginComplete
        // can have taken them.
        f->app.launchedAgent = launchedAgent;
        f->app.pendingFile = true;
        f->app.pendingToken = true;
        f->document->loginComplete(f->document->editWindowController());
        QStringList calls = f->app.calls;
        // Drops the steps seen in every unlock, such as autolockTimer, and keeps the two request
        // calls. As signInWithLink is in neither expected list, a link taken at this point fails
        // the test.
        calls.removeIf([](const QString& c) { return c != "respondToOpenFileRequest" && c != "signInWithLink"; });
        QCOMPARE(calls, taken);
        QCOMPARE(f->app.pendingFile, launchedAgent); // kept for a later unlock
    }

    void journalOrderChangeAppliesAtOnceWhileUnlocked() {
        UserDefaults& defaults = UserDefaults::standard();
        // Fixes the starting order before the document opens, so that the later change to 1 is a
        // real change and not a repeat of a leftover value.
        defaults.setInteger(OLJournalSortPreferenceKey, 0);
        unlock();
        f->document->loginComplete(f->document->editWindowController());
        EditWindowContent* content = f->document->editWindowController()->content();
        // The preference orders the journal's list, so the journal has to be the selected row for
        // the change to show in sortOrder().
        content->selectCategoryRow(CategoryListRows::Journal);
        const EntrySortOrder before = content->sortOrder();
        defaults.setInteger(OLJournalSortPreferenceKey, 1);
        QCOMPARE(content->sortOrder(), journalSortOrder(1));
        // Guards the check above: if values 0 and 1 led to the same order, it would pass without
        // any change having been applied.
        QVERIFY(content->sortOrder() != before);

        f->app.locked = true; // a locked window is left alone until the next unlock
        defaults.setInteger(OLJournalSortPreferenceKey, 0);
        QCOMPARE(content->sortOrder(), journalSortOrder(1));
        f->app.locked = false;
        // The order of the labels follows its preference in the same way, with the app unlocked
        // again. Here the document holds the order, not the content view.
        defaults.setInteger(QStringLiteral("OLCustomizeLabelsSortKey"), 1);
        QCOMPARE(f->document->typesSortOrder(), 1);
        defaults.removeObject(QStringLiteral("OLCustomizeLabelsSortKey"));
        defaults.removeObject(OLJournalSortPreferenceKey);
    }

    void gettingStartedWindowOnceAfterAnUnlockWithoutPrompts_data() {
        QTest::addColumn<bool>("promptShown");
        // The app variant reported to the document. In the last row no prompt was shown, yet
        // variant 2 alone keeps the window away.
        QTest::addColumn<unsigned>("variant");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no prompt shown") << false << 1u << true;
        QTest::newRow("a prompt was shown") << true << 1u << false;
        QTest::newRow("store build") << false << 2u << false;
    }

    void gettingStartedWindowOnceAfterAnUnlockWithoutPrompts() {
        QFETCH(bool, promptShown);
        QFETCH(unsigned, variant);
        QFETCH(bool, shown);
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setBool(OLDocument::DisplayGettingStartedKey, true); // as registered: show once
        unlock();
        f->app.variant = variant;
        // Posts the notification directly instead of running loginComplete, so the test itself
        // decides whether a prompt counts as shown.
        const auto post = [&] {
            NotificationCenter::defaultCenter().post(EWCPostLoginCompleteNotificationName, nullptr,
                                                     {{QStringLiteral("promptShown"), promptShown}});
        };
        post();
        QCOMPARE(f->document->gettingStartedWindowController()->isWindowVisible(), shown);
        // The key turns false only when the window was shown. After a prompt it stays true, so a
        // later unlock can still show the window.
        QCOMPARE(defaults.boolForKey(OLDocument::DisplayGettingStartedKey), !shown);
        // Never twice.
        f->document->gettingStartedWindowController()->close();
        post();
        // This bears on the row where the window was shown: it has been closed, so being visible
        // would mean a second showing. In the other rows !shown already makes the condition true.
        QVERIFY(!f->document->gettingStartedWindowController()->isWindowVisible() || !shown);
        f->app.variant = 1;
        defaults.removeObject(OLDocument::DisplayGettingStartedKey);
    }

    void legacyRollbackDatabaseIsRemovedOnce() {
        UserDefaults& defaults = UserDefaults::standard();
        // Without the flag the removal is still due. A value left by an earlier run would make
        // loginComplete skip it.
        defaults.removeObject(QStringLiteral("OLDeletedLegacyRollbackDatabase"));
        unlock();
        OLDocumentController controller;
        controller.setDocumentsDirectory(f->dir.path());
        // Nothing here passes the controller to the document, so this confirms that the directory
        // set on it reaches the document before the file is placed there.
        QCOMPARE(f->document->orlithContainerDirectory(), f->dir.path());
        const QString rollback = f->dir.filePath(QStringLiteral("orlith.db.rollback"));
        QFile file(rollback);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old pages");
        file.close();
        f->document->loginComplete(f->document->editWindowController());
        // The file may still exist when loginComplete returns, so its removal and the flag that
        // records it are both polled for.
        QTRY_VERIFY(!QFileInfo::exists(rollback));
        QTRY_VERIFY(defaults.boolForKey(QStringLiteral("OLDeletedLegacyRollbackDatabase")));
        // Once done, a later file of that name is not touched.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Opening for writing has created the file again, empty. That is enough, as only its
        // existence is checked from here on.
        file.close();
        f->document->loginComplete(f->document->editWindowController());
        // That something does not happen cannot be polled for, so a removal started by the second
        // call gets 100 ms to show itself.
        QTest::qWait(100);
        QVERIFY(QFileInfo::exists(rollback));
        QFile::remove(rollback);
        defaults.removeObject(QStringLiteral("OLDeletedLegacyRollbackDatabase"));
    }

    void olderDatabaseIsReportedAfterTheUnlock() {
        unlock();
        const QString path = manager()->databasePath();
        manager()->closeDatabase(); // the version seen here is remembered
        // The copy is taken while the database is closed, so that it holds all that was written.
        const QString older = path + QStringLiteral(".older");
        QVERIFY(QFile::copy(path, older));
        QVERIFY(manager()->openKeyloftDatabaseWithPassword(LoginFixture::Password));
        // This write happens after the copy, so the version remembered at the next close is ahead
        // of the copy. Putting the copy back then looks like a database from an earlier time.
        addEntry(QStringLiteral("made later"), QStringLiteral("Web"));
        manager()->closeDatabase();
        // QFile::rename does not overwrite, so the newer file has to go first.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(older, path));

        // The answer is queued in advance because nobody is there to close the alert.
        f->alerts.addAnswer(0);
        QVERIFY(manager()->openKeyloftDatabaseWithPassword(LoginFixture::Password));
        f->document->loginComplete(f->document->editWindowController());
        QVERIFY(f->document->postLoginLog().contains("olderDatabaseWarning"));
        QTRY_COMPARE(f->alerts.answeredTitles(),
                     QStringList{QStringLiteral("The database is older than the one last opened on this computer.")});

        // Unlocked again: no warning for the version now seen.
        manager()->closeDatabase();
        // The first unlock has made the older version the one last seen. Opening the same file
        // again finds no step back, and the log of the new run must not contain the warning.
        QVERIFY(manager()->openKeyloftDatabaseWithPassword(LoginFixture::Password));
        f->document->loginComplete(f->document->editWindowController());
        QVERIFY(!f->document->postLoginLog().contains("olderDatabaseWarning"));
    }

    void listsAreSorted() {
        unlock();
        // The lower-case name tells the two ways of sorting apart: by character code, "b" (98)
        // comes after "W" (87), so "banking" would fall behind every capitalised name.
        addEntry(QStringLiteral("x"), QStringLiteral("banking"));
        addEntry(QStringLiteral("y"), QStringLiteral("Alpha"));
        f->document->loadData();
        QStringList names;
        for (const auto& c : f->document->categories())
            names << c->name();
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(names, sorted);
        QVERIFY(names.indexOf("Alpha") < names.indexOf("banking"));

        // Labels: by name, or by how many fields use them.
        QSharedPointer<DMType> rare = DMType::findOrCreateTypeWithName(QStringLiteral("aaa rare"), 0, false);
        QSharedPointer<DMEntry> entry = addEntry(QStringLiteral("z"), QStringLiteral("Alpha"));
        // The first pass creates the label and the next two find it again, so "zzz busy" is used
        // by three fields and "aaa rare" by none. By name the rare one comes first, by use the
        // busy one does, so the two orders cannot be confused.
        for (int i = 0; i < 3; ++i) {
            auto field = QSharedPointer<DMField>::create(DMType::findOrCreateTypeWithName("zzz busy", 0, false));
            field->setValue(QString::number(i));
            entry->addFieldObject(field);
        }
        entry->save();
        f->document->loadTypesForSortOrder(0);
        const auto byName = f->document->types();
        // Compares neighbours only, which is enough to prove the whole list sorted. Equal names
        // may stand next to each other.
        for (int i = 1; i < byName.size(); ++i)
            QVERIFY(byName[i - 1]->name().compare(byName[i]->name(), Qt::CaseInsensitive) <= 0);
        f->document->loadTypesForSortOrder(1);
        const auto byUse = f->document->types();
        for (int i = 1; i < byUse.size(); ++i)
            QVERIFY(byUse[i - 1]->frequency() >= byUse[i]->frequency());
        // Holds as long as no other label in a fresh database is used by more than three fields.
        // If the sample entries grow, the loop above has to add more fields.
        QCOMPARE(byUse.first()->name(), QStringLiteral("zzz busy"));
        QCOMPARE(f->document->typesSortOrder(), 1);
        const auto modes = f->document->modes();
        for (int i = 1; i < modes.size(); ++i)
            QVERIFY(modes[i - 1]->name().compare(modes[i]->name(), Qt::CaseInsensitive) <= 0);
    }

    void lastEntryIsRestoredOrFallsBack_data() {
        QTest::addColumn<QString>("stored"); // "entry", "deleted", "none"
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("entry") << "entry" << QStringList{"category Alpha", "entry Kept"};
        // Rows 0 and 1 are marked empty in the test, so the fallback passes over them and stops at
        // row 2, the first with entries.
        QTest::newRow("deleted entry") << "deleted" << QStringList{"row 0", "row 1", "row 2"};
        QTest::newRow("nothing stored") << "none" << QStringList{};
    }

    void lastEntryIsRestoredOrFallsBack() {
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        unlock();
        QSharedPointer<DMEntry> kept = addEntry(QStringLiteral("Kept"), QStringLiteral("Alpha"));
        addEntry(QStringLiteral("Other"), QStringLiteral("Beta"));
        addEntry(QStringLiteral("Third"), QStringLiteral("Gamma"));
        QString guid = kept->key();
        // Saving and then destroying an entry leaves a key that was once real but no longer leads
        // to an entry.
        if (stored == QLatin1String("deleted")) {
            QSharedPointer<DMEntry> gone = addEntry(QStringLiteral("Gone"), QStringLiteral("Alpha"));
            guid = gone->key();
            gone->destroy();
        }
        if (stored != QLatin1String("none"))
            DMPreferences(manager()).setValue(Scope, QStringLiteral("OLSettingLastEntryGUID"), guid);
        // Set before loginComplete, since the fallback asks about each row as soon as it has
        // selected it.
        selection.emptyRows = {0, 1};
        f->document->loginComplete(f->document->editWindowController());
        QTRY_COMPARE(selection.calls, expected);
    }

    void fallbackStopsAfterEveryCategoryRow() {
        unlock();
        f->document->loadData();
        const int categories = int(f->document->categories().size());
        // Marks every row as empty, including some past the last category, so that only the number
        // of categories can end the search.
        for (int r = 0; r <= categories + 2; ++r)
            selection.emptyRows << r;
        f->document->selectEntryWithGUID(QStringLiteral("no-such-entry"));
        // Rows 0 up to and including the number of categories are tried. With three categories the
        // calls are row 0 to row 3, four in all, and the last row is 3.
        QCOMPARE(selection.calls.size(), categories + 1);
        QCOMPARE(selection.row, categories);
    }

    void requestedEntryWinsOnce() {
        unlock();
        addEntry(QStringLiteral("Last"), QStringLiteral("Alpha"));
        QSharedPointer<DMEntry> asked = addEntry(QStringLiteral("Asked"), QStringLiteral("Beta"));
        // Stores a last entry as well, so that the requested one has something to win over.
        DMPreferences(manager()).setValue(Scope, QStringLiteral("OLSettingLastEntryGUID"),
                                          DMEntry::getEntries().first()->key());
        f->document->setEditEntryAfterLogin(asked->key());
        f->document->loginComplete(f->document->editWindowController());
        QTRY_COMPARE(selection.calls, (QStringList{"category Beta", "entry Asked", "edit"}));
        // The request is used up by the first unlock. Otherwise each later unlock would open the
        // same entry for editing again instead of restoring the last one.
        QVERIFY(f->document->editEntryAfterLogin().isEmpty());
        QVERIFY(f->document->postLoginLog().contains("editRequestedEntry"));
        selection.calls.clear();
        f->document->loginComplete(f->document->editWindowController());
        QVERIFY(f->document->postLoginLog().contains("selectLastEntry"));
    }

    // The document's own quick-access panel, unlocked with the master password, starts the same
    // work as the main window's unlock screen, marked as coming from the panel.
    void unlockInTheQuickAccessPanelRunsTheWorkAfterTheUnlock() {
        // Does the set-up of unlock() without giving the password, because here the password has
        // to come through the panel.
        f->makeDatabase();
        f->openDocument();
        f->document->setSelectionTarget(&selection);
        f->app.locked = true;
        f->document->launchHotKeyPanelController();
        OLHotKeyPanelController* panel = f->document->hotKeyPanelController();
        QTRY_VERIFY(panel->window()->isVisible());
        // The field is looked up by its object name, so renaming it in the panel makes this null.
        auto* password = panel->window()->findChild<QLineEdit*>(QStringLiteral("passwordField"));
        QVERIFY(password);
        password->setText(LoginFixture::Password);
        panel->submitPassword();
        // endSessionPolling is the last step in the order checked by stepsRunInOrder, so once it
        // is logged the steps before it have run as well.
        QTRY_VERIFY_WITH_TIMEOUT(f->document->postLoginLog().contains("endSessionPolling"), 10000);
        QVERIFY(manager()->isDatabaseUnlocked());
        QVERIFY(f->document->loggedInFromSWK());
        QVERIFY(f->document->postLoginLog().contains("loadData"));
        QVERIFY(!f->app.locked);
        panel->close();
    }

    void searchFieldTakesTheFocusWhenAsked_data() {
        QTest::addColumn<bool>("preference");
        QTest::addColumn<bool>("fromHelper");
        QTest::addColumn<bool>("focused");
        QTest::newRow("asked") << true << false << true;
        QTest::newRow("not asked") << false << false << false;
        // The preference is on here too, but coming from the helper outweighs it and the focus
        // stays where it was.
        QTest::newRow("launched by the helper's hot key") << true << true << false;
    }
    void searchFieldTakesTheFocusWhenAsked() {
        QFETCH(bool, preference);
        QFETCH(bool, fromHelper);
        UserDefaults::standard().setBool(QStringLiteral("OLPreferenceDefaultFocusToSearchKey"), preference);
        unlock();
        f->document->setLoggedInFromSWK(fromHelper);
        EditWindowController* controller = f->document->editWindowController();
        controller->window()->show(); // a hidden window takes no focus
        QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
        // Puts the focus somewhere else first, so that finding it in the search field can only be
        // the work of loginComplete.
        controller->content()->entriesView()->setFocus();
        f->document->loginComplete(controller);
        // Two of the rows expect no change of focus, which cannot be polled for, so a short fixed
        // wait serves all three.
        QTest::qWait(20);
        QTEST(controller->window()->focusWidget() == controller->content()->searchField(), "focused");
        UserDefaults::standard().removeObject(QStringLiteral("OLPreferenceDefaultFocusToSearchKey"));
    }

    void legacySyncSettings_data() {
        QTest::addColumn<bool>("listener");
        QTest::addColumn<bool>("bookmark");
        // The answer queued for the alert, or -1 where no alert may appear. Only the rows with
        // both old settings need one, as the choice is then the user's.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("syncType");
        QTest::newRow("listener only") << true << false << -1 << "OLSyncTypeWiFi";
        QTest::newRow("bookmark only") << false << true << -1 << "OLSyncTypeDropbox";
        QTest::newRow("both, Dropbox chosen") << true << true << 1 << "OLSyncTypeDropbox";
        QTest::newRow("both, sync disabled") << true << true << 2 << "OLSyncTypeNone";
        QTest::newRow("neither") << false << false << -1 << "unchanged";
    }

    void legacySyncSettings() {
        QFETCH(bool, listener);
        QFETCH(bool, bookmark);
        QFETCH(int, answer);
        QFETCH(QString, syncType);
        UserDefaults& d = UserDefaults::standard();
        // A value that is no sync type, so the row with neither old setting can show that the
        // preference was left alone.
        d.setString(QStringLiteral("OLSyncTypePreferenceKey"), QStringLiteral("unchanged"));
        d.removeObject(QStringLiteral("OLSyncLocalFolderBookmarkDataKey"));
        if (listener)
            d.setBool(QStringLiteral("OLEnableSyncListenerOnStartUpKey"), true);
        if (bookmark)
            d.setValue(QStringLiteral("MVDropboxURLBookmarkData"), QByteArray("bookmark"));
        if (answer >= 0)
            f->alerts.addAnswer(answer);
        // No database is made or unlocked: the check works on the user defaults alone.
        f->openDocument();
        f->document->checkForOldSyncSettings();
        QTRY_COMPARE(d.stringForKey(QStringLiteral("OLSyncTypePreferenceKey")), syncType);
        QCOMPARE(f->alerts.answeredTitles().size(), answer >= 0 ? 1 : 0);
        // The bookmark is carried over whenever there was one, even in the row where the user
        // turns sync off.
        QCOMPARE(d.dataForKey(QStringLiteral("OLSyncLocalFolderBookmarkDataKey")),
                 bookmark ? QByteArray("bookmark") : QByteArray());
        // Both old keys are gone in every row, so the next check finds nothing to convert and does
        // not ask again.
        QVERIFY(!d.hasStoredValue(QStringLiteral("OLEnableSyncListenerOnStartUpKey")));
        QVERIFY(!d.hasStoredValue(QStringLiteral("MVDropboxURLBookmarkData")));
    }

    void stagedAutoFillIsImportedOnlyWhileUnlocked() {
        unlock();
        QSharedPointer<DMEntry> entry = addEntry(QStringLiteral("Shop"), QStringLiteral("Web"));
        QSharedPointer<DMType> website = DMType::findOrCreateTypeWithName(QStringLiteral("website"), 0, false);
        const QString staged = QDir(f->packagePath()).filePath(DMStagedAutoFillWebsitesDbName);
        // Attaching a file that does not exist creates it. It gets the same password as the main
        // database, and the rows are written through the open connection.
        QVERIFY(
            manager()->execute(QStringLiteral("ATTACH DATABASE ? AS staged KEY ?"), {staged, LoginFixture::Password}));
        QVERIFY(manager()->execute(
            QStringLiteral("CREATE TABLE staged.staged_fields (entry_id TEXT, type_id TEXT, value TEXT);")));
        // One address is staged twice, so three rows must end up as two fields.
        for (const char* url : {"https://shop.example", "https://shop.example", "https://pay.example"})
            QVERIFY(manager()->execute(QStringLiteral("INSERT INTO staged.staged_fields VALUES (?, ?, ?);"),
                                       {entry->key(), website->key(), QString::fromLatin1(url)}));
        // Detaching releases the staged file, so that the import can open it and remove it.
        QVERIFY(manager()->execute(QStringLiteral("DETACH DATABASE staged;")));

        // While locked the file waits.
        manager()->closeDatabase();
        // Calls the handler directly, as a change to the file would. With the database closed it
        // must leave the file, or the staged addresses would be lost.
        f->document->presentedSubitemDidChange(staged);
        QVERIFY(QFileInfo::exists(staged));

        QVERIFY(manager()->openKeyloftDatabaseWithPassword(LoginFixture::Password));
        f->document->presentedSubitemDidChange(staged);
        QVERIFY(!QFileInfo::exists(staged));
        // The entry object from before does not know the imported fields, so the entry is read
        // again by its key.
        QSharedPointer<DMEntry> reloaded = DMEntry::entryWithKey(entry->key());
        reloaded->load();
        QStringList values;
        for (const auto& field : reloaded->fields())
            values << field->value();
        values.sort();
        QCOMPARE(values, (QStringList{"https://pay.example", "https://shop.example"}));
    }

    void preferencesCleanUpKeepsTheUserSetting_data() {
        QTest::addColumn<QStringList>("enabledRows");
        QTest::addColumn<QStringList>("durationRows");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("duration");
        // Of 300, 600 and 90.5 the row that is not a whole number is the one to keep.
        QTest::newRow("non-integer interval") << QStringList{"1"} << QStringList{"300", "600", "90.5"} << "1"
                                              << "90.5";
        // A single row has no rival and keeps its text: "300.0" must not become "300".
        QTest::newRow("one decimal row") << QStringList{"1"} << QStringList{"300.0"} << "1"
                                         << "300.0";
        QTest::newRow("duplicate flags") << QStringList{"0", "1"} << QStringList{"300"} << "1"
                                         << "300";
    }

    void preferencesCleanUpKeepsTheUserSetting() {
        QFETCH(QStringList, enabledRows);
        QFETCH(QStringList, durationRows);
        QFETCH(QString, enabled);
        QFETCH(QString, duration);
        unlock();
        // Plain SQL can store several rows with the same scope and name, which is the state to be
        // cleaned up. Each row gets a random id of 32 hex digits, so the ids do not collide.
        const auto insert = [this](const QString& name, const QString& value) {
            QVERIFY(manager()->execute(QStringLiteral("INSERT INTO preferences (id, scope, name, value) VALUES "
                                                      "(lower(hex(randomblob(16))), ?, ?, ?);"),
                                       {Scope, name, value}));
        };
        for (const QString& v : enabledRows)
            insert(EnabledName, v);
        for (const QString& v : durationRows)
            insert(DurationName, v);
        // The clean-up belongs to opening the database, so the rows go in first, then the database
        // is closed, the done flag removed and the database opened again.
        manager()->closeDatabase();
        UserDefaults::standard().removeObject(QStringLiteral("OLPreferenceIDFixKey"));
        QVERIFY(manager()->openKeyloftDatabaseWithPassword(LoginFixture::Password));
        const auto rows = [this](const QString& name) {
            QStringList values;
            for (const SqlRow& row : manager()->rowsFor(
                     QStringLiteral("SELECT value FROM preferences WHERE scope = ? AND name = ?;"), {Scope, name}))
                values << row.value(QStringLiteral("value")).toString();
            return values;
        };
        // Compares the full list of rows, so a duplicate left behind fails as surely as a wrong
        // value.
        QCOMPARE(rows(EnabledName), QStringList{enabled});
        QCOMPARE(rows(DurationName), QStringList{duration});
        QVERIFY(UserDefaults::standard().boolForKey(QStringLiteral("OLPreferenceIDFixKey")));
    }

    void fatalErrorsAlertThenTerminate_data() {
        QTest::addColumn<bool>("rekey");
        QTest::addColumn<QString>("message");
        QTest::newRow("database") << false << "Keyloft encountered a database error and will close.";
        QTest::newRow("re-key") << true << "An error occured while re-keying the database.";
    }

    void fatalErrorsAlertThenTerminate() {
        QFETCH(bool, rekey);
        QFETCH(QString, message);
        f->openDocument();
        f->alerts.addAnswer(0);
        if (rekey)
            f->document->didEncounterRekeyError(manager());
        else
            f->document->didEncounterDatabaseError(manager(), Error(QStringLiteral("test"), 1, QStringLiteral("x")));
        // The app must not have ended when the error call returns: the alert comes first, and the
        // termination follows from the event loop after it is answered.
        QCOMPARE(f->app.terminations, 0);
        QTRY_COMPARE(f->app.terminations, 1);
        QCOMPARE(f->alerts.answeredTitles(), QStringList{message});
    }

    void newerSchemaIsRefusedNotMigrated() {
        f->makeDatabase();
        {
            // A second manager raises the version in the file. The inner block closes it before
            // the document opens the same file.
            SealbaseManager other(f->databasePath());
            QVERIFY(other.openDatabaseWithCachedPassword() ||
                    other.openKeyloftDatabaseWithPassword(LoginFixture::Password));
            // The test relies on 32 being above the newest schema the program accepts. Once the
            // schema gets that far, this number has to go up.
            QVERIFY(other.setSchemaVersion(32));
            other.reallyCloseDatabase();
        }
        f->openDocument();
        f->alerts.addAnswer(0);
        // The result is not checked here, as the refusal is judged by its effects: one
        // termination, a closed database and an app that is still locked.
        manager()->openKeyloftDatabaseWithPassword(LoginFixture::Password);
        QTRY_COMPARE(f->app.terminations, 1);
        QVERIFY(!manager()->isOpen());
        QVERIFY(f->app.locked);
    }
};

KEYLOFT_TEST_MAIN(TestPostLogin)
#include "tst_postlogin.moc"
