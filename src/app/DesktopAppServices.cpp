/*
 * Shows alerts, ends the application and opens addresses on the real desktop. Alerts shown here
 * are remembered in a list shared by the whole process, and terminate() holds back the exit until
 * that list is empty. quit() does not consult the list.
 */
#include "app/DesktopAppServices.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "quickaccess/OLHKRegistrationManager.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>

namespace {
// The alerts still open: a termination waits until the user has read them.
QList<QPointer<QMessageBox>>& openAlerts() {
    static QList<QPointer<QMessageBox>> alerts;
    return alerts;
}

// The entries are QPointers, which turn null when their box is destroyed; those are dropped before
// the new box is added. A null box adds nothing.
void keepOpen(QMessageBox* box) {
    openAlerts().removeAll(nullptr);
    if (box)
        openAlerts().append(box);
}

// Waits for one alert at a time and then looks again. With two open, the destruction of the first
// leads to a wait for the second, and the exit is queued after that; an alert opened in the
// meantime is waited for as well.
void exitWhenAlertsClosed(int code) {
    openAlerts().removeAll(nullptr);
    if (openAlerts().isEmpty()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
        return;
    }
    QObject::connect(
        openAlerts().constFirst(), &QObject::destroyed, QCoreApplication::instance(),
        [code] { exitWhenAlertsClosed(code); }, Qt::QueuedConnection);
}
} // namespace

void DesktopAppServices::runAlert(const QString& title, const QString& text) {
    keepOpen(MVMacAlertController(title, text, MVMacAlertController::Warning).presentAlert());
}

void DesktopAppServices::presentError(const Error& error) {
    keepOpen(MVMacAlertController(error.localizedDescription(), error.failureReason(), MVMacAlertController::Critical)
                 .presentAlert());
}

// Exits with code 1, unlike quit(), which ends with code 0.
void DesktopAppServices::terminate() {
    exitWhenAlertsClosed(1);
}
void DesktopAppServices::quit() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

bool DesktopAppServices::isHelperAgentRunning() {
    return OLHKRegistrationManager::isHelperAgentRunning();
}

void DesktopAppServices::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(MVBundledURLHandler::handedOverURL(url));
}
