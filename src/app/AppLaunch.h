#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class AppDelegate;
class Error;
class OLDocument;
class QUrl;

// The delegate's start-up: the database folder, the launch through the helper agent's hot key,
// the observers installed when launch completes, the cloud server configuration, opening or
// creating the database document and tying it to the application, and the reopen. It keeps the
// delegate's launch state on the delegate, which it reaches as a friend.
class AppLaunch {
    // The start-up alerts keep the delegate's translation context.
    Q_DECLARE_TR_FUNCTIONS(AppDelegate)
public:
    explicit AppLaunch(AppDelegate& app) : m_app(app) {}

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void launchDefaultDocument(bool display, const std::function<void()>& completion);
    void sidewickAgentHotkeyPressed();
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    bool setupDocumentsDirectory();
    bool decideLaunchedByHelperAgent();

private:
    void observeStartupNotifications();
    void loadCloudServerConfiguration();
    void registerNotificationActions();
    void userDefaultsDidChange(const QString& key);
    void requestedOpenURL(const QUrl& url);
    void createDefaultDocument(const QString& databaseURL);
    OLDocument* openDocumentOrTerminate(const QString& path, bool display);
    // Ties an opened document to the application: its lock sequence, the menu bar on its main
    // window and the toolbar's validation on lock changes. Once per document.
    void adoptDocument(OLDocument* document);
    void fail(const QString& logLine, const Error& error);

    AppDelegate& m_app;
    QObject* m_adoptedDocument = nullptr; // compared only, never followed
};
