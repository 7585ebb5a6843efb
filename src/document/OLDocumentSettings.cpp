/*
 * Keeps the sync configuration and the open window in step with the user defaults. The sync type
 * and flag are read once into members and into the shared configuration; after that each change is
 * compared with those members, and only a real difference is passed on to the configuration, the
 * toolbar, the notification's listeners and the services. Label and Journal orders take the same
 * route, but only while the application is unlocked. After an unlock, prepareSyncConfiguration
 * marks the configuration as initialising until the chosen service is ready.
 */
#include "document/OLDocumentSettings.h"

#include "document/OLDocument.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/OLSyncDefaultsKeys.h"
#include "sync/OLSyncRules.h"
#include "util/ApplicationDelegate.h"
#include "util/OLAppStateKeys.h"
#include "util/OLPreferenceKeys.h"

namespace {

// A missing session manager is reported as no key.
bool syncKeyExists() {
    const auto manager = MVSession::sharedSession().sessionClient().sessionManager();
    return manager && !manager->getSyncKey().isEmpty();
}
} // namespace

// The connection's context is the document, not this object, while its lambda uses `this`. Without
// the disconnect, a setting changed after this object is gone would call into freed memory. If
// observeSettings never ran, the handle is empty and nothing happens.
OLDocumentSettings::~OLDocumentSettings() {
    QObject::disconnect(m_observer);
}

// Fills the members that settingsChanged compares with. The configuration's enabled switch is not
// set here.
void OLDocumentSettings::readSyncSettings() {
    UserDefaults& defaults = UserDefaults::standard();
    m_currentSyncType = defaults.stringForKey(OLSyncTypePreferenceKey);
    m_currentSyncFlag = defaults.boolForKey(MVBackgroundSyncShouldPushKey);
    MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
    configuration.setSyncTypeMacPreferenceKey(m_currentSyncType);
    configuration.setSyncServiceType(OLSyncRules::serviceTypeForSyncType(m_currentSyncType));
}

void OLDocumentSettings::observeSettings() {
    // The handle tests true while the connection stands, so a second call neither connects again
    // nor rereads the Journal order.
    if (m_observer)
        return;
    m_journalSortType = UserDefaults::standard().integerForKey(OLJournalSortPreferenceKey);
    m_observer = QObject::connect(&UserDefaults::standard(), &UserDefaults::valueChanged, m_document,
                                  [this](const QString& key) { settingsChanged(key); });
}

void OLDocumentSettings::settingsChanged(const QString& key) {
    UserDefaults& defaults = UserDefaults::standard();
    EditWindowController* window = m_document->editWindowController();
    if (key == OLSyncTypePreferenceKey || key == MVBackgroundSyncShouldPushKey) {
        const QString type = defaults.stringForKey(OLSyncTypePreferenceKey);
        const bool flag = defaults.boolForKey(MVBackgroundSyncShouldPushKey);
        if (type != m_currentSyncType || flag != m_currentSyncFlag) {
            // Stored before the calls below, so another notification with the same values stops at
            // the comparison.
            m_currentSyncType = type;
            m_currentSyncFlag = flag;
            MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
            configuration.setEnabled(flag);
            configuration.setSyncTypeMacPreferenceKey(type);
            configuration.setSyncServiceType(OLSyncRules::serviceTypeForSyncType(type));
            if (window)
                window->validateToolbar();
            // The main window refreshes its status and polling follows the new configuration.
            NotificationCenter::defaultCenter().post(MVSyncConfigurationChangeNotification);
            m_document->initializeFileSyncServices(); // Google Drive, Dropbox: their sign-in and account
            if (type == QLatin1String("OLSyncTypeMorvane"))
                m_document->initializeKeyloftCloudService();
        }
        return;
    }
    // Past this point a change needs an unlocked application; one that arrives earlier is dropped,
    // and a missing delegate counts as locked.
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    if (!app || app->isLocked())
        return;
    if (key == OLCustomizeLabelsSortKey) {
        const int order = int(defaults.integerForKey(OLCustomizeLabelsSortKey));
        if (order != m_document->typesSortOrder())
            m_document->loadTypesForSortOrder(order);
    } else if (key == OLJournalSortPreferenceKey) {
        const qint64 order = defaults.integerForKey(OLJournalSortPreferenceKey);
        if (order != m_journalSortType) {
            // Remembered even without a loaded window. Going from 0 to 1 refreshes an open
            // Journal; a second notification with 1 does nothing.
            m_journalSortType = order;
            if (window && window->isWindowLoaded())
                window->content()->updateJournalSort();
        }
    }
}

void OLDocumentSettings::prepareSyncConfiguration() {
    m_document->observeCloudAuthorization(); // the lock removed the document's observers
    MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
    configuration.setInitializing(true);
    configuration.setHasSyncKey(syncKeyExists());
    // With any other service there is no cloud account to wait for, so initialising ends at once
    // and the session is ended.
    if (configuration.syncServiceType() != MVSyncConfiguration::KeyloftCloud) {
        configuration.setInitializing(false);
        MVSession::sharedSession().endSession();
        return;
    }
    KeyloftSyncState& state = KeyloftSyncState::sharedState();
    state.setKeyloftCloudStatus(KFSyncStatus::statusInitializing());
    if (state.keyloftCloudStatus().state != KFSyncStatus::Ready)
        state.setKeyloftCloudStatus(KFSyncStatus::statusReady());
    // The completion may run long after this method has returned, so it captures these two
    // pointers and not `this`.
    OLDocument* document = m_document;
    SealbaseManager* manager = document->sealbaseManager();
    // The initialising flag stays set until this completion runs, which is at once when the
    // account name is known or the client is not authorised, and otherwise after the account has
    // been looked up.
    document->initializeKeyloftCloudServiceWithCompletion([document, manager] {
        KeyloftSyncState::sharedState().syncConfiguration().setInitializing(false);
        // The database may have been locked again during the lookup; polling then must not start.
        if (manager->isDatabaseUnlocked()) {
            MVSession::sharedSession().endSession();
            document->startEndSessionPolling();
        }
    });
}
