// What reaches the running application from outside: keyloft: addresses, cloud sign-in links and
// .synckey files; and the general error alert.
#include "app/AppRequests.h"

#include "app/AppDelegate.h"

#include "mainwindow/EditWindowController.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionClient.h"
#include "document/OLDocument.h"
#include "quickaccess/OLHotKeyPanelController.h"
#include "synckey/OLOnBoardThisDeviceWindowController.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QUrlQuery>
#include <QWidget>

#include <sys/stat.h>

namespace {
// The only activity type continueUserActivity accepts; both callers in this file pass it along
// with the address.
const QString WebBrowsingActivity = QStringLiteral("NSUserActivityTypeBrowsingWeb");
const QString MagicLinkPath = QStringLiteral("/magic-link/email");

// Words for the log line in applicationOpenFile when it turns a file down. The mode comes from
// lstat, so a symbolic link is named as a link and not as its target. A mode that matches none of
// the tests gets the regular-file name.
QString fileTypeName(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("NSFileTypeDirectory");
    if (S_ISLNK(mode))
        return QStringLiteral("NSFileTypeSymbolicLink");
    if (S_ISSOCK(mode))
        return QStringLiteral("NSFileTypeSocket");
    if (S_ISCHR(mode))
        return QStringLiteral("NSFileTypeCharacterSpecial");
    if (S_ISBLK(mode))
        return QStringLiteral("NSFileTypeBlockSpecial");
    if (S_ISFIFO(mode))
        return QStringLiteral("NSFileTypeUnknown");
    return QStringLiteral("NSFileTypeRegular");
}
} // namespace

AppRequests::AppRequests(AppDelegate& app) : m_app(app) {}

// Defined here, where OLOnBoardThisDeviceWindowController is a complete type: the unique_ptr
// member needs that to delete it, and the header only declares the class.
AppRequests::~AppRequests() = default;

void AppRequests::handleLaunchArguments(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        const QUrl url(argument);
        if (url.scheme() == QLatin1String("keyloft")) {
            handleURLEvent(argument);
        } else if (url.scheme() == QLatin1String("https")) {
            continueUserActivity(WebBrowsingActivity, url);
        } else if (url.isLocalFile()) {
            applicationOpenFile(url.toLocalFile());
        } else if (url.scheme().isEmpty() || QFileInfo(argument).isAbsolute()) {
            applicationOpenFile(QFileInfo(argument).absoluteFilePath());
        } else {
            qCInfo(lcApp) << "Ignored a launch argument with scheme" << url.scheme();
        }
    }
}

// Splits the application's own addresses in two: the sign-in link is rewritten and passed to
// continueUserActivity, and the rest go to the session client. The text may come from outside
// handleLaunchArguments, so the scheme is tested again here.
void AppRequests::handleURLEvent(const QString& text) {
    const QUrl url(text);
    if (url.scheme() != QLatin1String("keyloft"))
        return; // Dropbox's redirect comes back on its loopback listener; other schemes are ignored.
    // The query may hold a sign-in token: only the address's place is logged.
    qCInfo(lcApp).noquote() << "Received URL event:" << url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    // Appended before the branch, so receivedURLs() lists the sign-in links as well as the
    // addresses handed to the session client.
    m_receivedURLs.append(url);
    // The sign-in e-mail's link, in the application's own scheme.
    if (url.host() + url.path() == QLatin1String("magic-link/email")) {
        QUrl link(url);
        link.setScheme(QStringLiteral("https"));
        link.setHost(QStringLiteral("localhost"));
        link.setPath(MagicLinkPath);
        continueUserActivity(WebBrowsingActivity, link);
        return;
    }
    MVSession::sharedSession().sessionClient().handleURL(url);
}

// Runs the checks in order: activity type, empty address, validity, path. Each failure is logged
// and returns false before m_magicLinkToken is touched, so a token already waiting survives a
// refused request. True means that the path was recognized, not that a sign-in succeeded.
bool AppRequests::continueUserActivity(const QString& activityType, const QUrl& webpageURL) {
    if (activityType != WebBrowsingActivity) {
        qCCritical(lcApp) << "Received non-web NSUserActivity, ignoring request";
        return false;
    }
    if (webpageURL.isEmpty()) {
        qCCritical(lcApp) << "Received NSUserActivity is missing webpageURL, ignoring request";
        return false;
    }
    if (!webpageURL.isValid()) {
        qCCritical(lcApp).noquote() << QStringLiteral(
                                           "Unable to create components for NSUserActivity from webpageURL %1")
                                           .arg(webpageURL.toString());
        return false;
    }
    if (webpageURL.path() != MagicLinkPath) {
        qCCritical(lcApp) << "Unrecognized path in NSUserActivity webpageURL, ingoring request";
        return false;
    }
    // The last "token" item wins: "?token=a&token=b" gives "b". Values are fully decoded, so "%2B"
    // arrives as "+". Without such an item the token is empty, and
    // useMagicLinkTokenToSignInToKFIfAvailable then does nothing.
    QString token;
    const QList<std::pair<QString, QString>> items = QUrlQuery(webpageURL).queryItems(QUrl::FullyDecoded);
    for (const auto& [name, value] : items) {
        if (name == QLatin1String("token"))
            token = value;
    }
    m_magicLinkToken = token;
    // While locked, the token stays in the member until the same method is called again; a newer
    // link replaces it.
    if (!m_app.isLocked())
        useMagicLinkTokenToSignInToKFIfAvailable();
    qCInfo(lcApp) << "Received magic-link login request!";
    return true;
}

// Spends the waiting token once. False means there was none; true means the sign-in was handed to
// the delegate, whatever its outcome.
bool AppRequests::useMagicLinkTokenToSignInToKFIfAvailable() {
    if (m_magicLinkToken.isEmpty())
        return false;
    const KFSignInCredentials credentials = KFSignInCredentials::withToken(m_magicLinkToken);
    // Cleared after the credentials are built but before the sign-in starts, so a nested call
    // finds no token and cannot start a second sign-in with it.
    m_magicLinkToken.clear();
    m_app.signInToKFWithCreds(credentials);
    return true;
}

// Accepts a file for import; true does not mean that it has been imported. The suffix is what
// follows the last dot, compared with case: "old.backup.synckey" passes, "backup.SYNCKEY" does
// not.
bool AppRequests::applicationOpenFile(const QString& path) {
    qCInfo(lcApp).noquote() << QStringLiteral("Received open file request: %1").arg(path);
    if (QFileInfo(path).suffix() != QLatin1String("synckey"))
        return false;
    struct stat info {};
    // lstat does not follow links, so a symbolic link called "a.synckey" fails the regular-file
    // test below even when its target is a regular file.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        qCWarning(lcApp).noquote() << QStringLiteral("Open file request rejected, error requesting file attributes: %1")
                                          .arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        qCWarning(lcApp).noquote()
            << QStringLiteral("Open file request rejected, invalid file type: %1").arg(fileTypeName(info.st_mode));
        return false;
    }
    qCInfo(lcApp) << "Open file request for Sync Key accepted";
    // Stored before the lock is tested, so that hasOpenFileRequest() reports it after the unlock.
    // There is room for one request: a second file opened while locked replaces the first.
    m_openFileRequestURL = QUrl::fromLocalFile(path);
    if (!m_app.isLocked())
        respondToOpenFileRequest();
    return true;
}

// Takes the request out of the member before acting on it, so each accepted file opens the import
// window once; a call with nothing waiting returns without a window.
void AppRequests::respondToOpenFileRequest() {
    const QUrl file = m_openFileRequestURL;
    m_openFileRequestURL.clear();
    if (file.isEmpty())
        return;
    // Assigning the new controller destroys the one from an earlier import, so pointers obtained
    // from fileImportWindowController() must not be kept across requests.
    m_fileImportWindowController = std::make_unique<OLOnBoardThisDeviceWindowController>();
    OLOnBoardThisDeviceWindowController* controller = m_fileImportWindowController.get();
    controller->setWindowDisplayMode(OLOnBoardThisDeviceWindowController::ImportFile);
    controller->setImportFileURL(file);
    controller->setShouldSyncAfter(false);
    controller->setDelegate(&m_app);
    controller->showWindow();
}

// Fills the alert from the best text the error offers. The title falls back to a general one; the
// text tries the failure reason, then the recovery suggestion in the user info, then a line with
// the support contact.
void AppRequests::presentAlertForError(const Error& error) {
    QString title = error.localizedDescription();
    if (title.isEmpty())
        title = tr("Keyloft Cloud Error");
    QString text = error.failureReason();
    if (text.isEmpty())
        text = error.userInfo().value(QStringLiteral("NSLocalizedRecoverySuggestion")).toString();
    if (text.isEmpty()) {
        // path() leaves out the scheme, so a "mailto:" address is shown as the bare address.
        const QString support =
            MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLSupportEmailURLKey")).path();
        text = tr("No additional information provided, please contact ") + support;
    }
    m_app.services().runAlert(title, text);
}
