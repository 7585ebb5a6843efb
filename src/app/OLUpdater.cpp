/*
 * Runs one update check at a time and turns its outcome into a Message. start() and
 * checkForUpdates() both lead to check(), which asks the delegate for the feed address, passes it
 * to m_feed and builds the text when the result callback arrives; present() then hands the Message
 * out. A check from start() stays silent unless it finds a newer version that was not skipped,
 * while one from checkForUpdates() reports each outcome. The skipped version is shared through
 * UserDefaults: skipVersion() writes it and check() reads it.
 */
#include "app/OLUpdater.h"

#include "platform/foundation/Logging.h"
#include "app/OLUpdaterDelegate.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString AutomaticChecksKey = QStringLiteral("SUEnableAutomaticChecks");
const QString SkippedVersionKey = QStringLiteral("SUSkippedVersion");
} // namespace

OLUpdater::OLUpdater(QObject* parent)
    : QObject(parent), m_feed(new MVReleaseFeed(this)),
      m_currentVersion(QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral(KEYLOFT_VERSION)
                                                                        : QCoreApplication::applicationVersion()),
      m_dpkgInfoFolder(QStringLiteral("/var/lib/dpkg/info")),
      m_executablePath(QCoreApplication::applicationFilePath()) {}

void OLUpdater::setPackageDatabase(const QString& dpkgInfoFolder, const QString& executablePath) {
    m_dpkgInfoFolder = dpkgInfoFolder;
    m_executablePath = executablePath;
}

bool OLUpdater::isInstalledByPackage() const {
    // dpkg lists every file of a package, one path a line, in <package>[:<arch>].list.
    const QString program = QFileInfo(m_executablePath).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist. Leaving here also keeps a
    // listed path that is missing on disk, whose canonical path is empty too, from counting as a
    // match.
    if (program.isEmpty())
        return false;
    const QStringList lists =
        QDir(m_dpkgInfoFolder)
            .entryList({QStringLiteral("keyloft.list"), QStringLiteral("keyloft:*.list")}, QDir::Files);
    for (const QString& name : lists) {
        QFile list(QDir(m_dpkgInfoFolder).filePath(name));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        while (!list.atEnd()) {
            const QString line = QString::fromUtf8(list.readLine()).trimmed();
            // Both sides are compared with their links resolved: if /bin is a link to /usr/bin, a
            // listed /bin/keyloft matches a program running from /usr/bin/keyloft.
            if (!line.isEmpty() && QFileInfo(line).canonicalFilePath() == program)
                return true;
        }
    }
    return false;
}

void OLUpdater::start(bool applicationLaunchedAgent) {
    // An address stored by earlier versions in place of the feed setting is not used.
    UserDefaults::standard().removeObject(QStringLiteral("SUFeedURL"));
    // Testing the setting first spares the disk reads of the package test when automatic checks
    // are off.
    if (!UserDefaults::standard().boolForKey(AutomaticChecksKey) || isInstalledByPackage())
        return;
    if (!OLUpdaterDelegate::sharedDelegate().mayPerformUpdateCheck(OLUpdaterDelegate::CheckKind::Scheduled,
                                                                   applicationLaunchedAgent))
        return;
    check(false);
}

void OLUpdater::checkForUpdates() {
    if (isInstalledByPackage()) {
        // The link and the release stay empty, so this message carries nothing to open or skip.
        present({tr("Keyloft is kept up to date by your system"),
                 tr("Keyloft was installed by a Debian package. Your system's package manager updates it "
                    "together with your other software."),
                 {},
                 {}});
        return;
    }
    check(true);
}

void OLUpdater::skipVersion(const MVReleaseFeed::Release& release) {
    UserDefaults::standard().setString(SkippedVersionKey, release.version);
    OLUpdaterDelegate::sharedDelegate().userDidSkipThisVersion(release);
}

void OLUpdater::check(bool userInitiated) {
    if (m_checking)
        return;
    const QUrl feed(OLUpdaterDelegate::sharedDelegate().feedURLString());
    // Set before the request so that the callback, even if it ran inside check(), would leave the
    // flag cleared.
    m_checking = true;
    m_feed->check(feed, m_currentVersion, [this, userInitiated](const MVReleaseFeed::Result& result) {
        // Cleared ahead of the branches below because some of them return early; a flag left set
        // would block later checks.
        m_checking = false;
        Message message;
        switch (result.status) {
        case MVReleaseFeed::Result::NewerAvailable:
            // Skipping works by exact text: with 2.1 skipped, a scheduled check that finds 2.1
            // ends here without present(), so checkFinished is not emitted either, but 2.2 is
            // shown. A check the user asked for shows 2.1 again.
            if (!userInitiated && result.release.version == UserDefaults::standard().stringForKey(SkippedVersionKey))
                return;
            message.title = tr("A new version of Keyloft is available!");
            message.text = tr("Keyloft %1 is now available—you have %2.").arg(result.release.version, m_currentVersion);
            message.link = result.release.link;
            message.newer = result.release;
            break;
        case MVReleaseFeed::Result::UpToDate:
            if (!userInitiated)
                return;
            message.title = tr("You’re up to date!");
            message.text = tr("Keyloft %1 is currently the newest version available.").arg(m_currentVersion);
            break;
        case MVReleaseFeed::Result::Failed:
            qCWarning(lcApp).noquote() << "Update check failed:" << result.error;
            if (!userInitiated)
                return;
            message.title = tr("Update Error!");
            message.failed = true;
            message.text = tr("An error occurred while checking for updates: %1").arg(result.error);
            break;
        }
        present(message);
    });
}

void OLUpdater::present(const Message& message) {
    emit checkFinished(message);
    if (m_presenter)
        m_presenter(message);
}
