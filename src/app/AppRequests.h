#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class AppDelegate;
class Error;
class OLOnBoardThisDeviceWindowController;

// What reaches the running application from outside: keyloft: addresses, cloud sign-in links and
// .synckey files. A link or file that comes while the application is locked waits for the unlock.
class AppRequests {
    // The alerts keep the delegate's translation context.
    Q_DECLARE_TR_FUNCTIONS(AppDelegate)
public:
    explicit AppRequests(AppDelegate& app);
    ~AppRequests();

    void handleLaunchArguments(const QStringList& arguments);
    void handleURLEvent(const QString& url);
    bool continueUserActivity(const QString& activityType, const QUrl& webpageURL);
    bool applicationOpenFile(const QString& path);
    void respondToOpenFileRequest();
    bool hasOpenFileRequest() const { return !m_openFileRequestURL.isEmpty(); }
    bool useMagicLinkTokenToSignInToKFIfAvailable();
    void presentAlertForError(const Error& error);

    QString magicLinkToken() const { return m_magicLinkToken; }
    OLOnBoardThisDeviceWindowController* fileImportWindowController() const {
        return m_fileImportWindowController.get();
    }
    QUrl openFileRequestURL() const { return m_openFileRequestURL; }
    QList<QUrl> receivedURLs() const { return m_receivedURLs; }

private:
    AppDelegate& m_app;
    QUrl m_openFileRequestURL;
    QString m_magicLinkToken;
    std::unique_ptr<OLOnBoardThisDeviceWindowController> m_fileImportWindowController;
    QList<QUrl> m_receivedURLs;
};
