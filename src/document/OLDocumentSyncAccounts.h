#pragma once

#include <QString>

#include <functional>

class OLDocument;
class URLOpener;

// The document's sync accounts: Keyloft Cloud (its authorisation at start, the account name and
// user id, what follows a change of the session client's authorisation), Google Drive and
// Dropbox (sign-in, account names cached here and in the preferences rows
// OLGoogleDriveAccountNameKey / OLDropboxAccountNameKey, the sign-in before a run), and the
// sign-out of the chosen service. Owned by the document.
class OLDocumentSyncAccounts {
public:
    explicit OLDocumentSyncAccounts(OLDocument* document);

    QString driveAccountName() const { return m_driveAccountName; }
    QString dropboxAccountName() const { return m_dropboxAccountName; }
    QString keyloftCloudAccountName() const { return m_keyloftCloudAccountName; }
    void setDriveAccountName(const QString& name) { m_driveAccountName = name; }
    void setDropboxAccountName(const QString& name) { m_dropboxAccountName = name; }
    // 3 Google Drive, 2 Dropbox; empty for the others.
    QString fileServiceAccountName(int serviceType) const;

    void initializeSyncServices();
    void initializeKeyloftCloudServiceWithCompletion(std::function<void()> completion);
    void loadKeyloftCloudAccountInfoWithCompletion(std::function<void()> completion);
    void observeCloudAuthorization();
    void backgroundSyncAuthStatusChanged();
    void backgroundSyncAuthStatusChanged(const QString& notificationName);
    void keyloftCloudDeauthorized();

    void initializeFileSyncServices();
    void initializeDriveService();
    void initializeDropboxService();
    void loadDropboxAccountInfo();
    void loadFileServiceAccountName(bool drive);
    bool isFileServiceAuthorized(const QString& type);
    bool isFileServiceLinked(int serviceType) const;
    void installFileServiceUnlinkers();
    void dropboxAuthResult(int result);
    void disconnectDriveScopeIfNeeded();
    static void setSignInURLOpener(URLOpener* opener);

    void unlinkCloudService();
    void unlinkCloudServiceWithCompletion(std::function<void(const QString& rowName)> completion);

private:
    OLDocument* m_document;
    QString m_driveAccountName;
    QString m_dropboxAccountName;
    QString m_keyloftCloudAccountName;
};
