/*
 * Provides the navigation coordinators of the sync key wizards, which differ from their common
 * base mainly in the landing page they make and in when Back is shown. The set-up and back-up
 * coordinators also override popping, so that Back is adjusted once a page has gone. The back-up
 * coordinator has the longest path: signals from its landing page either close its own window or
 * lead on to the completion coordinator, and it stops printing before its pages are left. Links
 * between coordinators and pages are made when the landing page is created.
 */
#include "synckey/OLSyncKeyCoordinators.h"

#include "synckey/handover/OLBackupSyncKeyLandingViewController.h"
#include "synckey/handover/OLBackupSyncKeyPrintViewController.h"
#include "synckey/OLBackupSyncKeyReminder.h"
#include "synckey/OLCompletedSyncKeyOnBoardingLandingViewController.h"
#include "synckey/handover/OLOnBoardAnotherDeviceLandingViewController.h"
#include "synckey/OLOnBoardThisDeviceLandingViewController.h"
#include "synckey/OLRescueCodeLandingViewController.h"

#include <QPointer>
#include <QTimer>

OLOnBoardThisDeviceNavigationCoordinatorViewController::OLOnBoardThisDeviceNavigationCoordinatorViewController(
    QWidget* parent)
    : OLNavigationCoordinatorViewController(parent) {
    // The wizard starts on its landing page, where there is nothing to go back to.
    setBackHidden(true);
}

OLNavigationContentViewController* OLOnBoardThisDeviceNavigationCoordinatorViewController::makeLandingViewController() {
    return new OLOnBoardThisDeviceLandingViewController(this);
}

void OLOnBoardThisDeviceNavigationCoordinatorViewController::popTopViewControllerWithCompletion(
    std::function<void()> completion) {
    QPointer<OLOnBoardThisDeviceNavigationCoordinatorViewController> self(this);
    // Back is brought up to date after the pop and before the caller's completion runs. That
    // completion is called even if this coordinator has been destroyed, because only the button
    // update depends on the guarded pointer.
    OLNavigationCoordinatorViewController::popTopViewControllerWithCompletion(
        [self, completion = std::move(completion)] {
            if (self)
                self->updateBackButton();
            if (completion)
                completion();
        });
}

void OLOnBoardThisDeviceNavigationCoordinatorViewController::updateBackButton() {
    QPointer<OLOnBoardThisDeviceNavigationCoordinatorViewController> self(this);
    // The comparison waits for the next turn of the event loop and so sees the stack as it is
    // then, not as it was in the middle of a page change.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->setBackHidden(self->topViewController() == self->landingViewController());
    });
}

OLRescueCodeNavigationCoordinatorViewController::OLRescueCodeNavigationCoordinatorViewController(QWidget* parent)
    : OLNavigationCoordinatorViewController(parent) {}

OLRescueCodeNavigationCoordinatorViewController*
OLRescueCodeNavigationCoordinatorViewController::initFromStoryboard(QWidget* parent) {
    // Built directly in code, with no storyboard being loaded. The parent, if there is one, owns
    // the result.
    return new OLRescueCodeNavigationCoordinatorViewController(parent);
}

OLNavigationContentViewController* OLRescueCodeNavigationCoordinatorViewController::makeLandingViewController() {
    return new OLRescueCodeLandingViewController(this);
}

OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController::
    OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController(QWidget* parent)
    : OLNavigationCoordinatorViewController(parent) {}

OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController*
OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController::initFromStoryboard(QWidget* parent) {
    return new OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController(parent);
}

OLNavigationContentViewController*
OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController::makeLandingViewController() {
    return new OLCompletedSyncKeyOnBoardingLandingViewController(this);
}

OLBackupSyncKeyNavigationCoordinatorViewController::OLBackupSyncKeyNavigationCoordinatorViewController(QWidget* parent)
    : OLNavigationCoordinatorViewController(parent) {}

OLBackupSyncKeyNavigationCoordinatorViewController*
OLBackupSyncKeyNavigationCoordinatorViewController::initFromStoryboard(QWidget* parent) {
    return new OLBackupSyncKeyNavigationCoordinatorViewController(parent);
}

void OLBackupSyncKeyNavigationCoordinatorViewController::setPresentedIndependently(bool on) {
    m_presentedIndependently = on;
    // Switching this on hides Back at once. Switching it off leaves the button alone until the
    // next updateBackButton.
    if (on)
        setBackHidden(true);
}

OLNavigationContentViewController* OLBackupSyncKeyNavigationCoordinatorViewController::makeLandingViewController() {
    auto* landing = new OLBackupSyncKeyLandingViewController(this);
    // Both answers of the landing page lead onwards; they differ in whether the reminder is
    // removed.
    connect(landing, &OLBackupSyncKeyLandingViewController::didBackupSyncKey, this,
            &OLBackupSyncKeyNavigationCoordinatorViewController::didBackupSyncKey);
    connect(landing, &OLBackupSyncKeyLandingViewController::didNotBackupSyncKey, this,
            &OLBackupSyncKeyNavigationCoordinatorViewController::didNotBackupSyncKey);
    return landing;
}

void OLBackupSyncKeyNavigationCoordinatorViewController::viewWillAppear() {
    OLNavigationCoordinatorViewController::viewWillAppear();
    updateBackButton();
}

void OLBackupSyncKeyNavigationCoordinatorViewController::back() {
    // Printing is stopped while the print page is still on top, since after the base class has
    // gone back topViewController() may be another page.
    if (auto* print = qobject_cast<OLBackupSyncKeyPrintViewController*>(topViewController()))
        print->stopPrintingOperation();
    OLNavigationCoordinatorViewController::back();
}

void OLBackupSyncKeyNavigationCoordinatorViewController::popTopViewControllerWithCompletion(
    std::function<void()> completion) {
    QPointer<OLBackupSyncKeyNavigationCoordinatorViewController> self(this);
    OLNavigationCoordinatorViewController::popTopViewControllerWithCompletion(
        [self, completion = std::move(completion)] {
            if (self)
                self->updateBackButton();
            if (completion)
                completion();
        });
}

// For example, with m_presentedIndependently set and no Cancel button, the landing page hides Back
// and the page after it shows Back. When the Cancel button is displayed, Back is hidden on either
// page.
void OLBackupSyncKeyNavigationCoordinatorViewController::updateBackButton() {
    // A window of its own has nothing before its landing page; after a new key, Back there
    // returns to the set-up.
    setBackHidden(displayCancelButton() ||
                  (m_presentedIndependently && topViewController() == landingViewController()));
}

void OLBackupSyncKeyNavigationCoordinatorViewController::windowWillClose() {
    // Unlike back(), this goes through the whole stack, as a print page need not be on top when
    // the window closes. It has to come before the reset, which would leave no pages to look
    // through.
    for (OLNavigationContentViewController* page : navigationStack())
        if (auto* print = qobject_cast<OLBackupSyncKeyPrintViewController*>(page))
            print->stopPrintingOperation();
    resetNavigationStack();
    setBackHidden(true);
}

void OLBackupSyncKeyNavigationCoordinatorViewController::didBackupSyncKey() {
    // The reminder goes only on this path; didNotBackupSyncKey leaves it in place.
    OLBackupSyncKeyReminder::removeReminder();
    moveToNextNavCoordinatorOrCloseWindow();
}

void OLBackupSyncKeyNavigationCoordinatorViewController::didNotBackupSyncKey() {
    moveToNextNavCoordinatorOrCloseWindow();
}

void OLBackupSyncKeyNavigationCoordinatorViewController::moveToNextNavCoordinatorOrCloseWindow() {
    if (m_presentedIndependently) {
        // window() returns this widget itself when it has no parent window, and in that case
        // nothing is closed.
        if (QWidget* w = window(); w && w != this)
            w->close();
        return;
    }
    // Made at the first hand-over and kept, so coming this way again leads to the same completion
    // coordinator. Its parent is the window, not this coordinator.
    if (!m_completedCoordinator)
        m_completedCoordinator =
            OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController::initFromStoryboard(window());
    changeToNavCoordinator(m_completedCoordinator);
}

OLOnBoardAnotherDeviceNavigationCoordinatorViewController::OLOnBoardAnotherDeviceNavigationCoordinatorViewController(
    QWidget* parent)
    : OLNavigationCoordinatorViewController(parent) {
    setBackHidden(true);
}

OLOnBoardAnotherDeviceNavigationCoordinatorViewController*
OLOnBoardAnotherDeviceNavigationCoordinatorViewController::initFromStoryboard(QWidget* parent) {
    return new OLOnBoardAnotherDeviceNavigationCoordinatorViewController(parent);
}

OLNavigationContentViewController*
OLOnBoardAnotherDeviceNavigationCoordinatorViewController::makeLandingViewController() {
    auto* landing = new OLOnBoardAnotherDeviceLandingViewController(this);
    // The landing page does not close anything itself; it asks through the signal, and done()
    // closes the window around this coordinator.
    connect(landing, &OLOnBoardAnotherDeviceLandingViewController::doneRequested, this,
            &OLOnBoardAnotherDeviceNavigationCoordinatorViewController::done);
    return landing;
}

void OLOnBoardAnotherDeviceNavigationCoordinatorViewController::done() {
    if (QWidget* w = window(); w && w != this)
        w->close();
}
