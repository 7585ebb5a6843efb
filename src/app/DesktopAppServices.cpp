#include "app/DesktopAppServices.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "quickaccess/OLHKRegistrationManager.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QMetaObject>

void DesktopAppServices::runAlert(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box.exec();
}

void DesktopAppServices::presentError(const Error& error) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), error.localizedDescription(),
                    QMessageBox::Ok);
    if (!error.failureReason().isEmpty())
        box.setInformativeText(error.failureReason());
    box.exec();
}

void DesktopAppServices::terminate() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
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
