// The document's sync accounts, kept here for their callers; the work is OLDocumentSyncAccounts'.
#include "document/OLDocument.h"

#include "document/OLDocumentSyncAccounts.h"

// The forwarding members dereference m_accounts without a null test, so it must be set before one
// of them is called. The document keeps no copy of the result: each call asks m_accounts again.
QString OLDocument::driveAccountName() const {
    return m_accounts->driveAccountName();
}

QString OLDocument::dropboxAccountName() const {
    return m_accounts->dropboxAccountName();
}

QString OLDocument::keyloftCloudAccountName() const {
    return m_accounts->keyloftCloudAccountName();
}

void OLDocument::setDriveAccountName(const QString& name) {
    m_accounts->setDriveAccountName(name);
}

void OLDocument::setDropboxAccountName(const QString& name) {
    m_accounts->setDropboxAccountName(name);
}

void OLDocument::initializeSyncServices() {
    m_accounts->initializeSyncServices();
}

// The completion is taken by value and moved on, so what it captured is not copied a second time.
// Nothing here calls it; when it runs is up to m_accounts.
void OLDocument::initializeKeyloftCloudServiceWithCompletion(std::function<void()> completion) {
    m_accounts->initializeKeyloftCloudServiceWithCompletion(std::move(completion));
}

void OLDocument::loadKeyloftCloudAccountInfoWithCompletion(std::function<void()> completion) {
    m_accounts->loadKeyloftCloudAccountInfoWithCompletion(std::move(completion));
}

void OLDocument::observeCloudAuthorization() {
    m_accounts->observeCloudAuthorization();
}

void OLDocument::backgroundSyncAuthStatusChanged() {
    m_accounts->backgroundSyncAuthStatusChanged();
}

// Kept apart from the overload without a parameter: that one passes no name on, not an empty one.
void OLDocument::backgroundSyncAuthStatusChanged(const QString& notificationName) {
    m_accounts->backgroundSyncAuthStatusChanged(notificationName);
}

void OLDocument::keyloftCloudDeauthorized() {
    m_accounts->keyloftCloudDeauthorized();
}

void OLDocument::initializeFileSyncServices() {
    m_accounts->initializeFileSyncServices();
}

void OLDocument::initializeDriveService() {
    m_accounts->initializeDriveService();
}

void OLDocument::initializeDropboxService() {
    m_accounts->initializeDropboxService();
}

void OLDocument::loadDropboxAccountInfo() {
    m_accounts->loadDropboxAccountInfo();
}

void OLDocument::loadFileServiceAccountName(bool drive) {
    m_accounts->loadFileServiceAccountName(drive);
}

// Not const, unlike isFileServiceLinked below, so a caller holding a const document can only use
// the latter.
bool OLDocument::isFileServiceAuthorized(const QString& type) {
    return m_accounts->isFileServiceAuthorized(type);
}

bool OLDocument::isFileServiceLinked(int serviceType) const {
    return m_accounts->isFileServiceLinked(serviceType);
}

void OLDocument::installFileServiceUnlinkers() {
    m_accounts->installFileServiceUnlinkers();
}

void OLDocument::dropboxAuthResult(int result) {
    m_accounts->dropboxAuthResult(result);
}

void OLDocument::disconnectDriveScopeIfNeeded() {
    m_accounts->disconnectDriveScopeIfNeeded();
}

// Called on the class and not through m_accounts, so the opener is not tied to one document and
// can be set before m_accounts exists. Only the plain pointer is passed on; this call takes no
// ownership.
void OLDocument::setSignInURLOpener(URLOpener* opener) {
    OLDocumentSyncAccounts::setSignInURLOpener(opener);
}

void OLDocument::unlinkCloudService() {
    m_accounts->unlinkCloudService();
}

// The completion receives a row name, which the variant above has no way to report.
void OLDocument::unlinkCloudServiceWithCompletion(std::function<void(const QString& rowName)> completion) {
    m_accounts->unlinkCloudServiceWithCompletion(std::move(completion));
}
