// The rules of the sync menu items and the toolbar's Start Sync item.
#include "support/TestMain.h"
#include "sync/OLSyncRules.h"

#include <QtTest>

namespace {
// Puts the operation number into the text, so an expected "title 2" proves that the rule asked for
// the title of operation 2.
QString title(int operation) {
    return QStringLiteral("title %1").arg(operation);
}
// Does the same for tool tips: "description 3" on tag 21 shows that the rule turned the tag into
// operation 3.
QString description(int operation) {
    return QStringLiteral("description %1").arg(operation);
}

// Builds a state in which only the service type, and the sync type if given, differ from the
// defaults. Each row then changes just the fields it is about, so a failing row points at one
// condition.
OLSyncItemState state(int serviceType, const QString& type = {}) {
    OLSyncItemState s;
    s.serviceType = serviceType;
    s.syncType = type;
    return s;
}
} // namespace

// Lets QVariant carry the struct, which addColumn and QFETCH need. It has to stand at global scope
// and before the first use as a column type.
Q_DECLARE_METATYPE(OLSyncItemState)

class TestSyncRules : public QObject {
    Q_OBJECT
private slots:
    // Each row is one state with the expected enabled flag, title and shortcut. The rows show that
    // the shortcut does not simply follow the enabled flag: a running sync can disable the item
    // and leave its shortcut.
    void startSyncItem_data() {
        QTest::addColumn<OLSyncItemState>("s");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shortcut");
        OLSyncItemState locked = state(4);
        locked.locked = true;
        OLSyncItemState running = state(4);
        running.syncInProgress = true;
        // With this flag the disabled item keeps its shortcut during a run; runningUnlisted leaves
        // it unset and loses the shortcut too.
        running.actionValidDuringSync = true;
        OLSyncItemState runningUnlisted = state(4);
        runningUnlisted.syncInProgress = true;
        OLSyncItemState overwrite = state(2);
        // A chosen operation 2 takes its title from the callback, while the states that leave the
        // operation at its default read "Start Sync".
        overwrite.syncOperation = 2;
        OLSyncItemState cloud = state(0);
        // For service type 0 the cloud state decides: 3 enables the item and 2 does not. In both
        // cases the title is the cloud's own message and the shortcut stays.
        cloud.cloudState = 3;
        cloud.cloudStateMessage = QStringLiteral("Keyloft Cloud is ready");
        OLSyncItemState cloudBusy = cloud;
        cloudBusy.cloudState = 2;
        OLSyncItemState large = state(4);
        large.applyingLargeChangeset = true;
        OLSyncItemState blocking = state(4);
        blocking.blockingOperation = true;
        QTest::newRow("not configured") << state(-1) << false << "Start Sync" << false;
        // WiFi runs are begun by the mobile device, so the title becomes an instruction and the
        // item stays disabled.
        QTest::newRow("wifi") << state(1) << false << "Initiate Sync from your mobile device" << false;
        QTest::newRow("local folder") << state(4) << true << "Start Sync" << true;
        QTest::newRow("none") << state(5) << true << "Start Sync" << true;
        QTest::newRow("operation chosen") << overwrite << true << "title 2" << true;
        QTest::newRow("locked") << locked << false << "Start Sync" << false;
        QTest::newRow("sync running, listed") << running << false << "Start Sync" << true;
        QTest::newRow("sync running, not listed") << runningUnlisted << false << "Start Sync" << false;
        QTest::newRow("large changeset") << large << false << "Start Sync" << false;
        QTest::newRow("blocking operation") << blocking << false << "Start Sync" << false;
        QTest::newRow("cloud ready") << cloud << true << "Keyloft Cloud is ready" << true;
        QTest::newRow("cloud not ready") << cloudBusy << false << "Keyloft Cloud is ready" << true;
    }
    void startSyncItem() {
        QFETCH(OLSyncItemState, s);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        QFETCH(bool, shortcut);
        // The title function is passed in as a callback, so the rule can be tested without a sync
        // controller.
        const OLSyncItemValidation item = OLSyncRules::startSyncItem(s, title);
        QCOMPARE(item.enabled, enabled);
        QCOMPARE(item.title, text);
        QCOMPARE(item.hasShortcut, shortcut);
    }

    void operationItems_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("serviceType");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        // The tags do not follow the operation numbers: 20 gives operation 1, 21 gives 3, 22 gives
        // 2 and 23 gives 4. The tool tips pin this mapping.
        QTest::newRow("sync") << 20 << 4 << false << true << "Sync"
                              << "description 1";
        QTest::newRow("restore") << 21 << 4 << false << true << "Restore"
                                 << "description 3";
        QTest::newRow("overwrite") << 22 << 2 << false << true << "Overwrite"
                                   << "description 2";
        QTest::newRow("merge") << 23 << 3 << false << true << "Merge…"
                               << "description 4";
        // WiFi disables the item but keeps its title and tool tip, and so does a running sync in
        // the row below.
        QTest::newRow("wifi") << 20 << 1 << false << false << "Sync"
                              << "description 1";
        QTest::newRow("while a sync runs") << 21 << 4 << true << false << "Restore"
                                           << "description 3";
        // A tag outside 20 to 23 gets no texts, yet it is still enabled by the same service and
        // running checks.
        QTest::newRow("another tag") << 24 << 4 << false << true << ""
                                     << "";
    }
    void operationItems() {
        QFETCH(int, tag);
        QFETCH(int, serviceType);
        QFETCH(bool, running);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        OLSyncItemState s = state(serviceType);
        s.syncInProgress = running;
        const OLSyncItemValidation item = OLSyncRules::operationItem(tag, s, description);
        QCOMPARE(item.enabled, enabled);
        QCOMPARE(item.title, text);
        QCOMPARE(item.toolTip, toolTip);
    }

    void unlinkItem_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("authorized");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        // Drive, Dropbox and the cloud each appear in three states: not linked, linked with an
        // account name and linked without one. Only a linked service is enabled, and the name is
        // added in brackets when there is one.
        QTest::newRow("drive, not linked") << "OLSyncTypeDrive" << false << "" << false << "Google Drive Sync";
        QTest::newRow("drive, named") << "OLSyncTypeDrive" << true << "ann@example.org" << true
                                      << "Unlink Google Drive (ann@example.org)";
        QTest::newRow("drive") << "OLSyncTypeDrive" << true << "" << true << "Unlink Google Drive";
        QTest::newRow("dropbox, not linked") << "OLSyncTypeDropbox" << false << "" << false << "Dropbox Sync";
        QTest::newRow("dropbox, named") << "OLSyncTypeDropbox" << true << "ann" << true << "Unlink Dropbox (ann)";
        QTest::newRow("dropbox") << "OLSyncTypeDropbox" << true << "" << true << "Unlink Dropbox";
        // WiFi and the local folder have no account to unlink, so the item is disabled and only
        // names the service.
        QTest::newRow("wifi") << "OLSyncTypeWiFi" << false << "" << false << "Desktop WiFi Sync";
        QTest::newRow("local folder") << "OLSyncTypeLocalFolder" << false << "" << false << "Local Folder Sync";
        QTest::newRow("cloud, signed out") << "OLSyncTypeMorvane" << false << "" << false << "Keyloft Cloud Sync";
        QTest::newRow("cloud, named") << "OLSyncTypeMorvane" << true << "ann" << true
                                      << "Sign Out of Keyloft Cloud (ann)";
        QTest::newRow("cloud") << "OLSyncTypeMorvane" << true << "" << true << "Sign Out of Keyloft Cloud";
        // An unknown type stays disabled even though the state says it is authorized.
        QTest::newRow("other") << "Elsewhere" << true << "" << false << "No Sync Service";
    }
    void unlinkItem() {
        QFETCH(QString, type);
        QFETCH(bool, authorized);
        QFETCH(QString, account);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        // The service type is derived from the sync type, so the two fields of the state cannot
        // contradict each other.
        OLSyncItemState s = state(OLSyncRules::serviceTypeForSyncType(type), type);
        s.serviceAuthorized = authorized;
        s.accountName = account;
        const OLSyncItemValidation item = OLSyncRules::unlinkItem(s);
        QCOMPARE(item.enabled, enabled);
        QCOMPARE(item.title, text);
    }

    // Unlike the menu item, the toolbar item explains a disabled state in its tool tip. The cloud
    // and WiFi have their own texts, and the other disabled rows share one.
    void toolbarItem_data() {
        QTest::addColumn<OLSyncItemState>("s");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("toolTip");
        const QString disabled = QStringLiteral("Sync is currently disabled, open Preferences to enable");
        OLSyncItemState locked = state(4);
        locked.locked = true;
        OLSyncItemState setup = state(4);
        // Setup mode disables the toolbar item even though a usable service, the local folder, is
        // already set.
        setup.setupMode = true;
        OLSyncItemState large = state(4);
        large.applyingLargeChangeset = true;
        OLSyncItemState running = state(4);
        running.syncInProgress = true;
        QTest::newRow("fresh install") << state(-1) << false << disabled;
        QTest::newRow("local folder") << state(4) << true << "Start sync";
        QTest::newRow("none") << state(5) << true << "Start sync";
        // The cloud is disabled here because it syncs by itself, whereas startSyncItem enables the
        // menu item for a cloud that is ready.
        QTest::newRow("cloud") << state(0) << false
                               << "Keyloft Cloud Sync is enabled, no need to trigger sync manually";
        QTest::newRow("wifi") << state(1) << false
                              << "Start sync command is disabled for Desktop WiFi, initiate sync from Keyloft on your "
                                 "mobile device or switch your sync method in Preferences";
        QTest::newRow("locked") << locked << false << disabled;
        QTest::newRow("setting up") << setup << false << disabled;
        QTest::newRow("large changeset") << large << false << disabled;
        QTest::newRow("sync running") << running << false << disabled;
    }
    void toolbarItem() {
        QFETCH(OLSyncItemState, s);
        QFETCH(bool, enabled);
        QFETCH(QString, toolTip);
        const OLSyncItemValidation item = OLSyncRules::toolbarItem(s);
        QCOMPARE(item.enabled, enabled);
        QCOMPARE(item.toolTip, toolTip);
    }

    // The cloud's Sync-menu items: by service type, halting error and automatic push.
    void cloudMenuItems_data() {
        // The error item appears only for service type 0 with a halting error. The toggle appears
        // for type 0 whether or not there is an error.
        QTest::addColumn<int>("serviceType");
        QTest::addColumn<bool>("haltingError");
        QTest::addColumn<bool>("autoSync");
        QTest::addColumn<bool>("errorShown");
        QTest::addColumn<QString>("errorImage");
        QTest::addColumn<bool>("toggleShown");
        QTest::addColumn<QString>("toggleTitle");
        QTest::addColumn<QString>("toggleImage");
        // The title follows the automatic push alone: "Pause" while it is on, "Resume" while it is
        // off. Hidden toggles of other services still carry it, but they have no picture.
        const QString pause = QStringLiteral("Pause Keyloft Cloud Auto Sync");
        const QString resume = QStringLiteral("Resume Keyloft Cloud Auto Sync");
        QTest::newRow("cloud, halted, pushing")
            << 0 << true << true << true << "kfcloud.status.error.red" << true << pause << "kfcloud.status.offline";
        QTest::newRow("cloud, fine, paused")
            << 0 << false << false << false << "" << true << resume << "kfcloud.status.okay";
        QTest::newRow("local folder, halted") << 4 << true << true << false << "" << false << pause << "";
        QTest::newRow("not configured") << -1 << false << false << false << "" << false << resume << "";
        QTest::newRow("none") << 5 << true << false << false << "" << false << resume << "";
    }
    void cloudMenuItems() {
        QFETCH(int, serviceType);
        QFETCH(bool, haltingError);
        QFETCH(bool, autoSync);
        QFETCH(bool, errorShown);
        QFETCH(QString, errorImage);
        QFETCH(bool, toggleShown);
        QFETCH(QString, toggleTitle);
        QFETCH(QString, toggleImage);
        const OLSyncItemValidation error = OLSyncRules::haltingErrorItem(serviceType, haltingError);
        // The rules return a hidden flag while the columns say shown, hence the negation. The same
        // column is also compared with enabled, since a shown item can be used and a hidden one
        // cannot.
        QCOMPARE(!error.hidden, errorShown);
        QCOMPARE(error.enabled, errorShown);
        QCOMPARE(error.imageName, errorImage);
        const OLSyncItemValidation toggle = OLSyncRules::autoSyncToggleItem(serviceType, autoSync);
        QCOMPARE(!toggle.hidden, toggleShown);
        QCOMPARE(toggle.enabled, toggleShown);
        QCOMPARE(toggle.title, toggleTitle);
        QCOMPARE(toggle.imageName, toggleImage);
    }
};

KEYLOFT_TEST_MAIN(TestSyncRules)
#include "tst_syncrules.moc"
