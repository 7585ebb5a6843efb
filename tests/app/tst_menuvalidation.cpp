/*
 * Checks, as a table of application state, menu action and expected outcome, which menu commands
 * are enabled or hidden. Each row hands a state and an action name to OLAppMenuValidation and
 * compares the result, with no application or menu involved. States start from the default, which
 * is locked, or from unlocked(), and mostly change one flag, so a failing row points to the rule
 * for that flag. A second test calls the sync rule directly, since its answer also depends on
 * whether the session blocks the database.
 */
#include "support/TestMain.h"
#include "app/OLAppMenuValidation.h"

#include <QtTest>

// Lets QtTest store the state struct in a data column and fetch it again.
Q_DECLARE_METATYPE(OLAppMenuState)

namespace {
// The last two differ in the enabled flag: a hidden item may still be reported as enabled, and the
// test tells the two apart.
enum Expect { Enabled, Disabled, Hidden, HiddenEnabled };

// Shared by both tests, so an action added here must pass the menu rule and the direct sync rule.
const QStringList TenDuringSync{
    "showKeyloftDocumentation:", "showGettingStarted:",     "joinMailingList:",    "showHelpKeyboardShortcts:",
    "showSidewickAgentSetup:",   "showReleaseNotesWindow:", "openCommunityForum:", "emailSupport:",
    "showAboutPanel:",           "showSyncDebugLog:"};

// Changes only the locked flag. The other conditions keep their defaults, and callers switch on
// the one they test.
OLAppMenuState unlocked() {
    OLAppMenuState s;
    s.locked = false;
    return s;
}
} // namespace

class TestMenuValidation : public QObject {
    Q_OBJECT
private slots:
    void rules_data() {
        QTest::addColumn<OLAppMenuState>("state");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expect");

        OLAppMenuState locked;
        for (const char* a : {"showAboutPanel:", "showHelp:", "dismissLoginSheetAndQuit:", "checkForUpdates:",
                              "showMainWindow:", "emailSupport:"})
            QTest::addRow("locked %s", a) << locked << QString(a) << int(Enabled);
        // The unlisted action shows the rule for unknown names: disabled while locked, although an
        // unlisted one is enabled once unlocked.
        for (const char* a :
             {"toggleApplicationLock:", "showPreferencePanel:", "addNewDevice:", "backupSyncKey:", "unlistedAction:"})
            QTest::addRow("locked %s", a) << locked << QString(a) << int(Disabled);
        QTest::newRow("locked setupSyncKey hidden") << locked << "setupSyncKey:" << int(Hidden);
        // Having a sync key does not enable the key's commands while the application is locked.
        OLAppMenuState lockedWithKey = locked;
        lockedWithKey.hasSyncKey = true;
        QTest::newRow("locked with key showSyncInfo") << lockedWithKey << "showSyncInfo:" << int(Disabled);

        QTest::newRow("unlocked lock command") << unlocked() << "toggleApplicationLock:" << int(Enabled);
        QTest::newRow("unlocked unlisted") << unlocked() << "exportEntries:" << int(Enabled);
        QTest::newRow("unlocked no key: setupSyncKey") << unlocked() << "setupSyncKey:" << int(Enabled);
        QTest::newRow("unlocked no key: backupSyncKey") << unlocked() << "backupSyncKey:" << int(Disabled);
        OLAppMenuState withKey = unlocked();
        withKey.hasSyncKey = true;
        QTest::newRow("key: setupSyncKey hidden") << withKey << "setupSyncKey:" << int(Hidden);
        for (const char* a : {"addNewDevice:", "backupSyncKey:", "showSyncInfo:", "deleteSyncKey:"})
            QTest::addRow("key: %s", a) << withKey << QString(a) << int(Enabled);
        OLAppMenuState cloud = unlocked();
        cloud.cloudIsSyncService = true;
        QTest::newRow("cloud: upgrade prompt hidden") << cloud << "promptForKeyloftCloudUpgrade:" << int(HiddenEnabled);

        // Built on the state with a key, where showSyncInfo: is enabled, so only the running sync
        // can disable it.
        OLAppMenuState syncing = withKey;
        syncing.syncInProgress = true;
        for (const QString& a : TenDuringSync)
            QTest::addRow("sync %s", qPrintable(a)) << syncing << a << int(Enabled);
        // Several of these work even while locked, so the sync rule is stricter than the lock rule
        // for them.
        for (const char* a : {"toggleApplicationLock:", "dismissLoginSheetAndQuit:", "checkForUpdates:",
                              "showSyncInfo:", "showMainWindow:", "showHelp:"})
            QTest::addRow("sync %s", a) << syncing << QString(a) << int(Disabled);

        OLAppMenuState blocking = unlocked();
        blocking.sessionBlocksDatabaseOperations = true;
        // Locking and quitting stay possible while the session blocks the database, whereas
        // preferences do not.
        for (const char* a : {"toggleApplicationLock:", "dismissLoginSheetAndQuit:", "showAboutPanel:"})
            QTest::addRow("session blocks %s", a) << blocking << QString(a) << int(Enabled);
        QTest::newRow("session blocks preferences") << blocking << "showPreferencePanel:" << int(Disabled);

        OLAppMenuState large = unlocked();
        large.applyingLargeChangeset = true;
        OLAppMenuState busy = unlocked();
        busy.blockingOperationInProgress = true;
        // These two states also disable the about panel, which a running sync leaves enabled.
        for (const char* a : {"showAboutPanel:", "checkForUpdates:", "dismissLoginSheetAndQuit:"}) {
            QTest::addRow("large changeset %s", a) << large << QString(a) << int(Disabled);
            QTest::addRow("blocking operation %s", a) << busy << QString(a) << int(Disabled);
        }
    }

    void rules() {
        QFETCH(OLAppMenuState, state);
        QFETCH(QString, action);
        QFETCH(int, expect);
        const OLMenuItemValidation result = OLAppMenuValidation::validateMenuItem(action, state);
        QCOMPARE(result.enabled, expect == Enabled || expect == HiddenEnabled);
        // The hidden value is optional. A row that expects a hidden item fails when it is unset,
        // while the other rows accept either unset or false.
        if (expect == Hidden || expect == HiddenEnabled)
            QCOMPARE(result.hidden.value_or(false), true);
        else if (result.hidden)
            QCOMPARE(*result.hidden, false);
    }

    void validDuringSyncDependsOnTheSessionBlock() {
        for (const QString& a : TenDuringSync)
            QVERIFY(OLAppMenuValidation::isValidActionDuringSync(a, false));
        // The same action gives false without the session block and true with it. The block does
        // not open up everything, as backupSyncKey: stays invalid.
        QVERIFY(!OLAppMenuValidation::isValidActionDuringSync("toggleApplicationLock:", false));
        QVERIFY(OLAppMenuValidation::isValidActionDuringSync("toggleApplicationLock:", true));
        QVERIFY(!OLAppMenuValidation::isValidActionDuringSync("backupSyncKey:", true));
    }
};

KEYLOFT_TEST_MAIN(TestMenuValidation)
#include "tst_menuvalidation.moc"
