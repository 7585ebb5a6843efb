// The document's answers to the main window's sync requests.
#include "OLDocument.h"

#include "CloudPitchPopoverController.h"
#include "CoreKeyloftConstants.h"
#include "EditWindowController.h"
#include "EditWindowSync.h"
#include "MVSession.h"
#include "MVSessionManager.h"
#include "NotificationCenter.h"
#include "SyncStatusButton.h"

void OLDocument::connectSyncWindow(EditWindowController* window) {
    EditWindowSync* sync = window->sync();
    connect(sync, &EditWindowSync::changesetApplicationCancelRequested, this, [] {
        if (const auto manager = MVSession::sharedSession().sessionClient().sessionManager())
            manager->cancelChangesetApplication();
    });
    for (const QString& name : {MVSessionClientAuthorizedNotification, MVSessionClientDeauthorizedNotification})
        NotificationCenter::defaultCenter().addObserver(name, nullptr, this,
                                                        [this](const Notification&) { backgroundSyncAuthStatusChanged(); });
    connect(sync, &EditWindowSync::endSessionPollingRequested, this, &OLDocument::startEndSessionPolling);
    connect(window, &EditWindowController::cloudPitchRequested, this, [this, window] {
        SyncStatusButton* button = window->syncStatusButton();
        if (m_keyloftCloudAccountName.isEmpty() && button && button->isVisible())
            CloudPitchPopoverController::showKeyloftCloudPitchPopover(button);
    });
}
