// The Keyloft Cloud account window of the application delegate.

#include "AppDelegate.h"

#include "KFAccountTabViewController.h"
#include "KFAccountWindowController.h"
#include "KFSignInCredentials.h"
#include "WindowPlacement.h"

namespace {
// A new account window, centred on the main window; the earlier one, if any, goes.
KFAccountWindowController* replaceWindow(std::unique_ptr<KFAccountWindowController>& controller, QWidget* mainWindow) {
    if (controller) {
        controller->close();
        controller.release()->deleteLater();
    }
    controller = std::make_unique<KFAccountWindowController>();
    WindowPlacement::centreOnMainWindow(controller->window(), mainWindow);
    return controller.get();
}
} // namespace

void AppDelegate::showKeyloftCloudSignInWindow() {
    KFAccountWindowController* controller = replaceWindow(m_cloudAccountWindowController, editWindow());
    controller->showSignInView();
    controller->showWindow();
}

void AppDelegate::showKeyloftCloudCreateAccount() {
    KFAccountWindowController* controller = replaceWindow(m_cloudAccountWindowController, editWindow());
    controller->accountTabViewController()->showCreateAccount();
    controller->showWindow();
}

void AppDelegate::signInToKFWithCreds(const KFSignInCredentials& credentials) {
    if (!m_cloudAccountWindowController || !m_cloudAccountWindowController->isWindowVisible()) {
        replaceWindow(m_cloudAccountWindowController, editWindow());
        m_cloudAccountWindowController->showWindow();
    }
    m_cloudAccountWindowController->signInWithCredentials(credentials);
}

void AppDelegate::closeCloudAccountWindow() {
    if (!m_cloudAccountWindowController)
        return;
    m_cloudAccountWindowController->close();
    m_cloudAccountWindowController.release()->deleteLater();
}
