// What the document follows while it is open: setting changes that apply at once.
#include "document/OLDocument.h"

#include "util/ApplicationDelegate.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/foundation/NotificationCenter.h"
#include "util/OLAppStateKeys.h"
#include "util/OLPreferenceKeys.h"
#include "sync/OLSyncDefaultsKeys.h"
#include "sync/OLSyncRules.h"
#include "platform/foundation/UserDefaults.h"

namespace {} // namespace

// Connects once, however often it is called: m_observingSettings turns later calls into no-ops,
// since a second connection would run settingsChanged twice for each change. The connection has
// the document as its receiver, so Qt drops it when the document is destroyed.
void OLDocument::observeSettings() {
    if (m_observingSettings)
        return;
    m_observingSettings = true;
    // Read before connecting, so the first change is compared with the order in force and not with
    // an unset value.
    m_journalSortType = UserDefaults::standard().integerForKey(OLJournalSortPreferenceKey);
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, &OLDocument::settingsChanged);
}

void OLDocument::settingsChanged(const QString& key) {
    UserDefaults& defaults = UserDefaults::standard();
    // Both keys lead to the same block, which reads both values afresh, whichever of them changed.
    if (key == OLSyncTypePreferenceKey || key == MVBackgroundSyncShouldPushKey) {
        const QString type = defaults.stringForKey(OLSyncTypePreferenceKey);
        const bool flag = defaults.boolForKey(MVBackgroundSyncShouldPushKey);
        // A notification that leaves both values as they were stops here, which spares a new round
        // of service setup.
        if (type != m_currentSyncType || flag != m_currentSyncFlag) {
            m_currentSyncType = type;
            m_currentSyncFlag = flag;
            MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
            // The configuration is filled in before the toolbar is validated and the notification
            // posted, so whoever reads it then finds the new values.
            configuration.setEnabled(flag);
            configuration.setSyncTypeMacPreferenceKey(type);
            configuration.setSyncServiceType(OLSyncRules::serviceTypeForSyncType(type));
            if (m_editWindowController)
                m_editWindowController->validateToolbar();
            // The main window refreshes its status and polling follows the new configuration.
            NotificationCenter::defaultCenter().post(MVSyncConfigurationChangeNotification);
            initializeFileSyncServices(); // Google Drive, Dropbox: their sign-in and account
            if (type == QLatin1String("OLSyncTypeMorvane"))
                initializeKeyloftCloudService();
        }
        // The sync keys end here, ahead of the lock test below: they take effect even while the
        // application is locked.
        return;
    }
    // A missing delegate counts as locked. Label and Journal changes that arrive while locked are
    // dropped here, not queued.
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    if (!app || app->isLocked())
        return;
    if (key == OLCustomizeLabelsSortKey) {
        const int order = int(defaults.integerForKey(OLCustomizeLabelsSortKey));
        if (order != m_typesSortOrder)
            loadTypesForSortOrder(order);
    } else if (key == OLJournalSortPreferenceKey) {
        const qint64 order = defaults.integerForKey(OLJournalSortPreferenceKey);
        if (order != m_journalSortType) {
            // The new order is remembered even when no window is loaded; only the refresh depends
            // on the window.
            m_journalSortType = order;
            if (m_editWindowController && m_editWindowController->isWindowLoaded())
                m_editWindowController->content()->updateJournalSort();
        }
    }
}
