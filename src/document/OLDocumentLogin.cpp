// The document's lists and selection after an unlock and its sync configuration; the unlock and
// set-up screens are OLDocumentUnlockScreens', the work after every unlock OLPostLoginStartup's.

#include "document/OLDocument.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMMode.h"
#include "platform/datamodel/DMNotifications.h"
#include "platform/datamodel/DMType.h"
#include "platform/datamodel/DataModelException.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "util/KeyloftPaths.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "sync/MVSyncController.h"
#include "util/OLAppStateKeys.h"
#include "document/OLEntrySelectionTarget.h"
#include "document/OLDocumentUnlockScreens.h"
#include "document/OLPostLoginStartup.h"
#include "util/OLPreferenceKeys.h"
#include "sync/OLSyncDefaultsKeys.h"
#include "platform/foundation/UserDefaults.h"

#include <QCollator>

#include <algorithm>

namespace {

// One collator serves the whole sort, and case makes no difference: "bank", "Apple", "Card" become
// "Apple", "bank", "Card". Names that compare equal keep their fetched order because the sort is
// stable.
template <class T> void sortByName(QList<QSharedPointer<T>>& list) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&collator](const QSharedPointer<T>& a, const QSharedPointer<T>& b) {
        return collator.compare(a->name(), b->name()) < 0;
    });
}

// Reports false both when the session client has no manager and when the manager's key is empty,
// so callers need not tell the two apart.
bool syncKeyExists() {
    const auto manager = MVSession::sharedSession().sessionClient().sessionManager();
    return manager && !manager->getSyncKey().isEmpty();
}
} // namespace

// The unlock and set-up screens and the manager's delegate (OLDocumentUnlockScreens).

OLDocumentUnlockScreens* OLDocument::unlockScreens() const {
    // Lends the pointer; the document keeps ownership. The forwarding methods below use the same
    // object without a null check, so it must exist before any of them is called.
    return m_unlockScreens.get();
}

OLSetupViewController* OLDocument::setupViewController() const {
    return m_unlockScreens->setupViewController();
}

// The lock sequence asks for this controller to put the focus in the password field, and allows
// for null.
OLLoginViewController* OLDocument::loginViewController() const {
    return m_unlockScreens->loginViewController();
}

OLDatabaseRecovery* OLDocument::databaseRecovery() const {
    return m_unlockScreens->databaseRecovery();
}

bool OLDocument::defersInstallingInitialDataOnDbCreation() const {
    return m_unlockScreens->defersInstallingInitialDataOnDbCreation();
}

void OLDocument::setDefersInstallingInitialDataOnDbCreation(bool on) {
    m_unlockScreens->setDefersInstallingInitialDataOnDbCreation(on);
}

// This and the three methods after it pass the database manager's events straight on, so the
// reaction to an opened, created or failing database is decided in the unlock screens and the
// document keeps no state of its own for it.
void OLDocument::didOpenDatabase(SealbaseManager* manager) {
    m_unlockScreens->didOpenDatabase(manager);
}

void OLDocument::didCreateDatabase(SealbaseManager* manager) {
    m_unlockScreens->didCreateDatabase(manager);
}

void OLDocument::didEncounterDatabaseError(SealbaseManager* manager, const Error& error) {
    m_unlockScreens->didEncounterDatabaseError(manager, error);
}

void OLDocument::didEncounterRekeyError(SealbaseManager* manager) {
    m_unlockScreens->didEncounterRekeyError(manager);
}

void OLDocument::loginComplete(EditWindowController* controller) {
    m_unlockScreens->loginComplete(controller);
}

void OLDocument::setupComplete(EditWindowController* controller) {
    m_unlockScreens->setupComplete(controller);
}

void OLDocument::setupViewControllerDidFinish(OLSetupViewController* controller, const QVariantMap& configuration) {
    m_unlockScreens->setupViewControllerDidFinish(controller, configuration);
}

void OLDocument::loginFromHotKeyPanelController(OLHotKeyPanelController* panel) {
    m_unlockScreens->loginFromHotKeyPanelController(panel);
}

// Lists.

void OLDocument::loadData() {
    try {
        // Fetching and sorting happen in a local list, and the member is replaced only when both
        // have succeeded. If the types fail to load, the new modes and categories stay and the old
        // types remain.
        QList<QSharedPointer<DMMode>> modes = DMMode::getModes();
        sortByName(modes);
        m_modes = modes;
        QList<QSharedPointer<DMCategory>> categories = DMCategory::getCategories();
        sortByName(categories);
        m_categories = categories;
        // Inside the try block, so an exception from reading the types ends in the same log line
        // and alert as one from the other two lists.
        loadTypes();
    } catch (const DataModelException& exception) {
        qCWarning(lcDocument).noquote()
            << QStringLiteral("WARNING: Execption caught while loading data from database: %1").arg(exception.reason());
        MVMacAlertController alert(tr("Error: unable to load database"),
                                   tr("Keyloft was unable to load your data, consider quitting or restoring from "
                                      "backup. Underlying error: %1")
                                       .arg(exception.reason()),
                                   MVMacAlertController::Warning);
        alert.addAction(MVAlertAction::actionWithTitle(tr("Dismiss"), MVAlertAction::Default));
        // Without a main window the alert is presented with no parent.
        alert.presentAlert(m_editWindowController ? m_editWindowController->window() : nullptr);
    }
    // Runs after success and failure alike, so the target follows the members even when only part
    // of them was replaced. Without a target the lists are simply kept.
    if (m_selectionTarget)
        m_selectionTarget->reloadData();
}

void OLDocument::loadTypes() {
    // The stored preference picks the order; a caller that already knows the order can call
    // loadTypesForSortOrder and leave the preference alone.
    loadTypesForSortOrder(int(UserDefaults::standard().integerForKey(OLCustomizeLabelsSortKey)));
}

void OLDocument::loadTypesForSortOrder(int order) {
    QList<QSharedPointer<DMType>> types;
    // Any order but zero ranks by use: frequencies 2, 9, 2, 5 become 9, 5, 2, 2, and the two equal
    // ones keep the sequence they were read in.
    if (order != 0) {
        types = DMType::getTypes();
        std::stable_sort(types.begin(), types.end(),
                         [](const QSharedPointer<DMType>& a, const QSharedPointer<DMType>& b) {
                             return a->frequency() > b->frequency();
                         });
    } else {
        types = DMType::getTypesAlphabeticalSort();
        // Sorted again here although the query is already alphabetical, so types follow the same
        // case-blind collation as modes and categories.
        sortByName(types);
    }
    // List and order are set together after the sort, so an exception while reading leaves the
    // former pair intact.
    m_types = types;
    m_typesSortOrder = order;
}

// Selection.

QString OLDocument::lastEntryGUID() const {
    // Read from the preferences table inside the database, scoped by the application identifier,
    // so the answer depends on the manager being able to query the database. Both values are bound
    // to placeholders and not pasted into the SQL.
    const QVariant value =
        m_sealbaseManager->scalar(QStringLiteral("SELECT value FROM preferences WHERE name = ? AND scope = ?;"),
                                  {OLSettingLastEntryGUID, KeyloftPaths::applicationIdentifier()});
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

void OLDocument::selectEntryWithGUID(const QString& guid) {
    selectEntry(guid, false);
}

void OLDocument::editEntryWithGUID(const QString& guid) {
    selectEntry(guid, true);
}

// An empty key or a missing target makes this a no-op. Otherwise the entry and its category are
// looked up at once, while the selection itself waits for the event loop.
void OLDocument::selectEntry(const QString& guid, bool thenEdit) {
    if (guid.isEmpty() || !m_selectionTarget)
        return;
    QSharedPointer<DMEntry> entry = DMEntry::entryWithKey(guid);
    QSharedPointer<DMCategory> category;
    if (entry) {
        entry->load();
        category = DMCategory::categoryWithKey(entry->category_id());
    }
    // The category is looked up only when the entry was found, so this one test covers a deleted
    // entry as well as an entry whose category is gone. The fallback runs at once and is not
    // queued, and `thenEdit` is dropped with it.
    if (!entry || !category) {
        selectFirstCategoryWithEntries();
        return;
    }
    category->load();
    // Remembered so that the queued call can tell whether the same target is still set.
    OLEntrySelectionTarget* target = m_selectionTarget;
    // Queued on the document itself, so the selection is dropped if the document goes first.
    QMetaObject::invokeMethod(
        this,
        [target, category, entry, thenEdit, this] {
            // Compared before the first use, because the target could have been exchanged while
            // the call waited; an outdated request then does nothing.
            if (m_selectionTarget != target)
                return;
            // The category is selected before the entry, and editing starts last because editEntry
            // takes no argument and relies on the selection just made.
            target->selectCategory(category);
            target->selectEntry(entry);
            if (thenEdit)
                target->editEntry();
        },
        Qt::QueuedConnection);
}

// Needs a target, which selectEntry has checked. Row 0 is selected even when there are no
// categories; after that the rows are tried in turn while the entry list stays empty. With entries
// first showing up in row 1, two selections are made.
void OLDocument::selectFirstCategoryWithEntries() {
    const int count = int(m_categories.size());
    int row = 0;
    m_selectionTarget->selectCategoryRow(row);
    while (row < count && m_selectionTarget->entryListIsEmpty())
        m_selectionTarget->selectCategoryRow(++row);
}

// Sync services.

void OLDocument::prepareSyncConfiguration() {
    observeCloudAuthorization(); // the lock removed the document's observers
    MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
    // Set before the key and the service are looked at, and cleared on both ways out: at once
    // without the cloud service, or in the completion with it.
    configuration.setInitializing(true);
    configuration.setHasSyncKey(syncKeyExists());
    // With another service type there is nothing to start up, so the session is ended straight
    // away and no polling begins.
    if (configuration.syncServiceType() != MVSyncConfiguration::KeyloftCloud) {
        configuration.setInitializing(false);
        MVSession::sharedSession().endSession();
        return;
    }
    KeyloftSyncState& state = KeyloftSyncState::sharedState();
    state.setKeyloftCloudStatus(KFSyncStatus::statusInitializing());
    if (state.keyloftCloudStatus().state != KFSyncStatus::Ready)
        state.setKeyloftCloudStatus(KFSyncStatus::statusReady());
    SealbaseManager* manager = m_sealbaseManager;
    initializeKeyloftCloudServiceWithCompletion([this, manager] {
        KeyloftSyncState::sharedState().syncConfiguration().setInitializing(false);
        // The database may have been locked again while the service was starting. Then only the
        // flag is cleared; ending the session and polling are left out, since they belong to an
        // unlocked document.
        if (manager->isDatabaseUnlocked()) {
            MVSession::sharedSession().endSession();
            startEndSessionPolling();
        }
    });
}

// The work after an unlock (OLPostLoginStartup).

OLPostLoginStartup* OLDocument::postLoginStartup() const {
    // As with the unlock screens, the document keeps ownership and the methods below forward
    // without a null check.
    return m_startup.get();
}

QStringList OLDocument::postLoginLog() const {
    return m_startup->postLoginLog();
}

bool OLDocument::loggedInFromSWK() const {
    return m_startup->loggedInFromSWK();
}

void OLDocument::setLoggedInFromSWK(bool on) {
    m_startup->setLoggedInFromSWK(on);
}

QString OLDocument::editEntryAfterLogin() const {
    return m_startup->editEntryAfterLogin();
}

void OLDocument::setEditEntryAfterLogin(const QString& guid) {
    m_startup->setEditEntryAfterLogin(guid);
}

void OLDocument::checkForOldSyncSettings() {
    m_startup->checkForOldSyncSettings();
}

void OLDocument::warnAboutOlderDatabase() {
    m_startup->warnAboutOlderDatabase();
}

void OLDocument::insertStagedAutoFillWebsitesUsingDM(SealbaseManager* manager) {
    m_startup->insertStagedAutoFillWebsitesUsingDM(manager);
}

void OLDocument::presentedSubitemDidChange(const QString& path) {
    m_startup->presentedSubitemDidChange(path);
}

void OLDocument::deleteRollbackDatabaseInOldLocationIfPresent() {
    m_startup->deleteRollbackDatabaseInOldLocationIfPresent();
}

void OLDocument::windowControllerPostLoginPromptsComplete(bool promptShown) {
    m_startup->windowControllerPostLoginPromptsComplete(promptShown);
}

OLEndSessionPoller* OLDocument::endSessionPoller() {
    return m_startup->endSessionPoller();
}

void OLDocument::startEndSessionPolling() {
    m_startup->startEndSessionPolling();
}

// Counterpart of startEndSessionPolling and the first thing the lock sequence calls, so the poller
// is stopped before the session is ended for the lock.
void OLDocument::stopEndSessionPolling() {
    m_startup->stopEndSessionPolling();
}
