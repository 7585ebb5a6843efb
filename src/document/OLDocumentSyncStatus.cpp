// The document's answers to the main window's sync requests.
#include "document/OLDocument.h"

#include "info/CloudPitchPopoverController.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/EditWindowSync.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "mainwindow/SyncStatusButton.h"

// Ties one main window's sync signals to the shared session and to this document. The document is
// the context of each connection, so they end with it, and the captured window is itself the
// sender, so its lambda cannot run after the window is gone.
void OLDocument::connectSyncWindow(EditWindowController* window) {
    EditWindowSync* sync = window->sync();
    connect(sync, &EditWindowSync::changesetApplicationCancelRequested, this, [] {
        if (const auto manager = MVSession::sharedSession().sessionClient().sessionManager())
            manager->cancelChangesetApplication();
    });
    connect(sync, &EditWindowSync::endSessionPollingRequested, this, &OLDocument::startEndSessionPolling);
    connect(window, &EditWindowController::cloudPitchRequested, this, [this, window] {
        SyncStatusButton* button = window->syncStatusButton();
        // The popover hangs on the button, so a missing or hidden button means no pitch.
        if (m_keyloftCloudAccountName.isEmpty() && button && button->isVisible())
            CloudPitchPopoverController::showKeyloftCloudPitchPopover(button);
    });
}
