/*
 * Stores a sync key for the pages built on this class and deals with what goes wrong. With a
 * delegate set, the scan result is just passed on; otherwise it goes to MVSessionSyncKeyHelper,
 * and a failure becomes an alert whose buttons decide whether the success callback runs. Overwrite
 * deletes the stored key and starts the attempt again with the same result and callback, so the
 * attempt and the alert can call each other in turn.
 */
#include "synckey/OLOnBoardThisDeviceNavigationContentViewController.h"

#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/ui/MVAlertAction.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "synckey/OLNavigationCoordinatorViewController.h"
#include "synckey/OLOnBoardThisDeviceWindowController.h"

#include <QPointer>

namespace {
// The reference lets the setter replace the pointer for all pages at once. The manager is not
// owned here.
MVSessionManager*& managerOverride() {
    static MVSessionManager* manager = nullptr;
    return manager;
}
} // namespace

QString OLOnBoardThisDeviceNavigationContentViewController::errorDomain() {
    return QStringLiteral("MVOnBoardSyncKeyErrorDomain");
}

OLOnBoardThisDeviceNavigationContentViewController::OLOnBoardThisDeviceNavigationContentViewController(QWidget* parent)
    : OLNavigationContentViewController(parent) {}

MVSessionSyncKeyHelper OLOnBoardThisDeviceNavigationContentViewController::syncKeyHelper() {
    return MVSessionSyncKeyHelper(managerOverride());
}

void OLOnBoardThisDeviceNavigationContentViewController::setSessionManagerForTesting(MVSessionManager* manager) {
    managerOverride() = manager;
}

void OLOnBoardThisDeviceNavigationContentViewController::viewDidAppear() {
    if (QWidget* w = window(); w && w != this) {
        w->setWindowFilePath(QString());
        w->setWindowTitle(displayTitle());
    }
}

void OLOnBoardThisDeviceNavigationContentViewController::attemptToSetSyncKeyUsingScanResult(
    const KFSyncKeyScanResult& result, std::function<void()> success) {
    // Here success means that the result was handed over: this branch stores no key and leaves the
    // sync configuration alone.
    if (m_syncKeyDelegate) {
        m_syncKeyDelegate->collectedSyncKeyScanResult(result);
        if (success)
            success();
        return;
    }
    bool stored = false;
    Error error;
    // The callback writes to local variables by reference, so it has to run before
    // setSyncKeyUsingScanResult returns.
    syncKeyHelper().setSyncKeyUsingScanResult(result, [&](bool ok, const Error& e) {
        stored = ok;
        error = e;
    });
    if (stored) {
        KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(true);
        if (success)
            success();
        return;
    }
    // The key is in place although the login failed, so it is recorded as present. The error
    // becomes code 3 in this class's own domain, which displayAlertForError recognises: the user
    // reads the message, and Ok then runs success.
    if (error.code() == MVSessionSyncKeyHelper::CloudLoginFailed) {
        KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(true);
        MVLogger::sharedLogger().addTextToLog(
            QStringLiteral("Error generating access token from existing token %1").arg(error.failureReason()));
        error = Error(errorDomain(), 3, tr("Failed to login to Keyloft Cloud Account"),
                      tr("Sync Key successfully imported, but failed to login to Keyloft Cloud Account.\n"
                         "Please login to Keyloft Cloud manually."));
    }
    displayAlertForError(error, result, std::move(success));
}

void OLOnBoardThisDeviceNavigationContentViewController::displayAlertForError(const Error& error,
                                                                              const KFSyncKeyScanResult& result,
                                                                              std::function<void()> success) {
    QPointer<OLOnBoardThisDeviceNavigationContentViewController> self(this);
    MVMacAlertController alert(error.localizedDescription(), error.failureReason(), MVMacAlertController::Warning);
    if (error.code() == MVSessionSyncKeyHelper::DifferentSyncKeyStored) {
        alert.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel));
        alert.addAction(
            MVAlertAction::actionWithTitle(tr("Overwrite"), MVAlertAction::Destructive, [self, result, success] {
                // The page may be gone by the time the button is pressed. A failed deletion gets
                // an alert of its own, and the key is not tried again.
                if (!self)
                    return;
                Error deletion;
                if (syncKeyHelper().deleteSyncKey(&deletion))
                    self->attemptToSetSyncKeyUsingScanResult(result, success);
                else
                    self->displayAlertForError(deletion, result, success);
            }));
    } else {
        // The domain is compared too, since another domain may use 3 for something else. After
        // other errors Ok runs nothing.
        const bool continues = error.code() == 3 && error.domain() == errorDomain();
        alert.addAction(MVAlertAction::actionWithTitle(tr("Ok"), MVAlertAction::Default, [continues, success] {
            if (continues && success)
                success();
        }));
    }
    alert.presentAlert(window());
}

void OLOnBoardThisDeviceNavigationContentViewController::completedOnBoardingThisDevice() {
    // A window without such a controller is simply closed, unless the page is itself the window.
    if (auto* controller = OLOnBoardThisDeviceWindowController::controllerForWindow(window()))
        controller->completedOnBoardingThisDevice();
    else if (QWidget* w = window(); w && w != this)
        w->close();
}
