// The Keyloft Cloud account window of the application delegate.

#include "app/AppDelegate.h"

#include "sync/account/KFAccountTabViewController.h"
#include "sync/account/KFAccountWindowController.h"
#include "platform/corekeyloft/KFSignInCredentials.h"

#include <QWidget>

namespace {
// A new account window; the earlier one, if any, goes.
KFAccountWindowController* replaceWindow(std::unique_ptr<KFAccountWindowController>& controller) {
    if (controller) {
        controller->close();
        controller.release()->deleteLater();
    }
    controller = std::make_unique<KFAccountWindowController>();
    return controller.get();
}

// Sized to the pane it opens on, centred on the main window, shown.
void present(KFAccountWindowController* controller, QWidget* mainWindow) {
    QWidget* window = controller->window();
    window->adjustSize();
    if (mainWindow && mainWindow->isVisible()) {
        const QRect frame = mainWindow->frameGeometry();
        window->move(frame.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    controller->showWindow();
}
} // namespace

void AppDelegate::showKeyloftCloudSignInWindow() {
    KFAccountWindowController* controller = replaceWindow(m_cloudAccountWindowController);
    controller->showSignInView();
    present(controller, editWindow());
}

void AppDelegate::showKeyloftCloudCreateAccount() {
    KFAccountWindowController* controller = replaceWindow(m_cloudAccountWindowController);
    controller->accountTabViewController()->showCreateAccount();
    present(controller, editWindow());
}

void AppDelegate::signInToKFWithCreds(const KFSignInCredentials& credentials) {
    if (!m_cloudAccountWindowController || !m_cloudAccountWindowController->isWindowVisible()) {
        // The sign-in pane is where the sign-in runs: the window opens on it.
        replaceWindow(m_cloudAccountWindowController)->accountTabViewController()->showSignIn();
        present(m_cloudAccountWindowController.get(), editWindow());
    }
    m_cloudAccountWindowController->signInWithCredentials(credentials);
}

void AppDelegate::closeCloudAccountWindow() {
    if (!m_cloudAccountWindowController)
        return;
    m_cloudAccountWindowController->close();
    m_cloudAccountWindowController.release()->deleteLater();
}
