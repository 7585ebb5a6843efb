/*
 * Decides after an unlock which single prompt to show, then asks for a remote message and posts
 * the completion notification. The steps run in order of priority and share one flag, so the first
 * that shows or queues something shuts out the other prompts. Some prompts open at once through
 * the host or an alert, while others are posted to the main thread to run later. Reminder dates,
 * flags and build numbers in the settings carry the state from one unlock to the next. Blocks that
 * run later and use the chain first check its m_alive token, since the chain may have been
 * replaced or dropped by then.
 */
#include "info/OLPostLoginPromptChain.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "util/OLAppStateKeys.h"
#include "info/OLPostLoginPromptHost.h"
#include "util/OLPreferenceKeys.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <memory>

namespace {
const QString SuppressOldBackupsKey = QStringLiteral("OLRemoveOldBackupsSuppressAlertKey");
const QString PromptedOldBackupsKey = QStringLiteral("OLUpgradePromptedToRemoveBackupsKey");
const QString OldBackupsReminderKey = QStringLiteral("OLRemoveOldBackupsReminderDateKey");
const QString PostLoginCompleteNotification = QStringLiteral("EWCPostLoginCompleteNotificationName");
const QString PromptShownKey = QStringLiteral("promptShown");
constexpr int SyncKeyReminderDays = 14;

// Takes the place of the compiled build number while it is above zero.
int g_buildNumberForTesting = 0;
std::unique_ptr<OLPostLoginPromptChain> g_sharedChain;
// Not owned; null means the shared service is used.
RemoteMessageService* g_messageService = nullptr;

// A backup of the old format: a plain SQLite file. This version's backups are ".db" files too,
// but sealed (they begin with the encrypted database's own header), and are never counted.
bool isObsoleteBackup(const QString& path) {
    QFile file(path);
    // A file that cannot be opened is not counted as an old backup.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The length is given so that the closing zero byte counts: 15 characters and the zero make
    // 16.
    static const QByteArray PlainSQLite("SQLite format 3\0", 16);
    // A file shorter than 16 bytes yields a shorter array and so does not match.
    return file.read(PlainSQLite.size()) == PlainSQLite;
}

QStringList oldBackupFiles(const QString& folder) {
    // An empty path would make QDir list the working directory, whose files have nothing to do
    // with backups.
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    // Hidden files are left out, as is anything that is not a plain file or a link to one.
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QStringList paths;
    for (const QString& name : names) {
        // The name is tested first, so only files ending in ".db" are opened. The test is
        // case-sensitive.
        if (name.endsWith(QLatin1String(".db")) && isObsoleteBackup(dir.filePath(name)))
            paths.append(dir.filePath(name));
    }
    return paths;
}

} // namespace

// The host, settings and clock are kept as references and must outlive the chain.
OLPostLoginPromptChain::OLPostLoginPromptChain(OLPostLoginPromptHost& host, UserDefaults* defaults, Clock* clock)
    : m_host(host), m_defaults(defaults ? *defaults : UserDefaults::standard()),
      m_clock(clock ? *clock : Clock::shared()) {}

bool OLPostLoginPromptChain::runShared() {
    OLPostLoginPromptHost* host = OLPostLoginPromptHost::shared();
    if (!host) {
        // Listeners get the notification even when there is no host to show anything.
        NotificationCenter::defaultCenter().post(PostLoginCompleteNotification, nullptr, {{PromptShownKey, false}});
        return false;
    }
    // The chain's queued prompts outlive this call: it is kept until the next unlock, and what
    // it still had queued then is dropped with it.
    g_sharedChain = std::make_unique<OLPostLoginPromptChain>(*host);
    return g_sharedChain->postLoginInteractiveUpgrades();
}

// Destroying the chain expires its m_alive token, which turns its waiting guarded blocks into
// no-ops.
void OLPostLoginPromptChain::resetShared() {
    g_sharedChain.reset();
}

QDateTime OLPostLoginPromptChain::now() const {
    return m_clock.currentDateTime();
}

// With a date of 10 May 20:00, 10 May 09:00 is already due but 9 May 23:00 is not. An unset or
// unreadable date is invalid and never due.
bool OLPostLoginPromptChain::isDue(const QDateTime& date) const {
    if (!date.isValid())
        return false;
    const QDateTime present = now();
    return date <= present || date.toLocalTime().date() == present.toLocalTime().date();
}

// Holds only a weak reference, so a waiting block does not keep the chain alive. The check is made
// when the block runs, which protects its captured `this` as long as the chain is destroyed on
// that same thread.
std::function<void()> OLPostLoginPromptChain::guarded(std::function<void()> block) const {
    return [alive = std::weak_ptr<bool>(m_alive), block = std::move(block)] {
        if (!alive.expired())
            block();
    };
}

// The step is recorded at once, so steps() lists it even if the block is later dropped with the
// chain.
void OLPostLoginPromptChain::queue(const QString& step, std::function<void()> block) {
    m_steps.append(step);
    MainThread::post(guarded(std::move(block)));
}

bool OLPostLoginPromptChain::postLoginInteractiveUpgrades() {
    m_steps.clear();
    bool shown = false;

    // 1. A cloud sign-in link that arrived while locked.
    if (m_host.useMagicLinkTokenToSignInToKFIfAvailable()) {
        m_steps.append(QStringLiteral("signInLink"));
        shown = true;
    }

    // 2. The Keyloft Cloud upgrade sheet (only where the cloud can be joined).
    if (!shown && m_host.isKeyloftCloudAvailable()) {
        // The chain only reads this flag. Until it is set elsewhere, each run that gets this far
        // queues the sheet again.
        if (!m_defaults.boolForKey(OLKeyloftCloudUpgradePromptKey)) {
            queue(QStringLiteral("upgradeSheet"), [this] { m_host.promptForKeyloftCloudUpgrade(); });
            shown = true;
        } else if (isDue(m_defaults.value(OLKeyloftCloudUpgradeRemindMeLaterDateKey).toDateTime())) {
            queue(QStringLiteral("upgradeSheet"), [this] {
                // The date is cleared only when the sheet is about to open; if the chain is
                // dropped first, the reminder is still due at the next unlock.
                m_defaults.removeObject(OLKeyloftCloudUpgradeRemindMeLaterDateKey);
                m_host.promptForKeyloftCloudUpgrade();
            });
            shown = true;
        }
    }

    // 3. Obsolete backups.
    if (!shown && oldBackupsPresent() && !m_defaults.boolForKey(SuppressOldBackupsKey)) {
        // Three cases: never asked, so ask now; asked but no reminder date stored, so set one and
        // leave `shown` false for the later steps; reminder due, so ask again. A reminder still
        // ahead does nothing.
        if (!m_defaults.boolForKey(PromptedOldBackupsKey)) {
            m_steps.append(QStringLiteral("oldBackups"));
            promptToRemoveOldBackups();
            m_defaults.setBool(PromptedOldBackupsKey, true);
            shown = true;
        } else if (!m_defaults.hasStoredValue(OldBackupsReminderKey)) {
            scheduleOldBackupsRemovalReminder();
        } else if (isDue(m_defaults.value(OldBackupsReminderKey).toDateTime())) {
            m_steps.append(QStringLiteral("oldBackups"));
            promptToRemoveOldBackups();
            shown = true;
        }
    }

    // 4. The sync-key backup reminder (only where the sync key can be backed up).
    if (!shown && m_host.canBackupSyncKey() && isDue(m_defaults.value(OLBackupSyncKeyReminderDateKey).toDateTime())) {
        m_steps.append(QStringLiteral("syncKeyBackup"));
        m_host.promptToBackupSyncKey();
        // The next date counts from now and not from the old date, whatever the user answers: a
        // reminder due on 1 March but shown on 5 March moves to 19 March. With no date stored,
        // isDue() is false, so this step does not start the reminders by itself.
        m_defaults.setValue(OLBackupSyncKeyReminderDateKey, now().addDays(SyncKeyReminderDays));
        shown = true;
    }

    // 5. The release notes of a new build.
    if (!shown && releaseNotesAvailable()) {
        // The build number is recorded in showReleaseNotes(), not here, so notes that were queued
        // and then dropped are offered again.
        queue(QStringLiteral("releaseNotes"), [this] { showReleaseNotes(); });
        shown = true;
    }

    // 6. The helper agent's script.
    if (!shown && m_host.canUpdateSidewickAgentScript() && sidewickAgentScriptNeedsUpdate()) {
        queue(QStringLiteral("agentScript"), [this] { m_host.promptToUpdateSidewickAgentScript(); });
        shown = true;
    }

    // 7. The store's rating request has no counterpart here.

    // 8. The message service, whatever happened before.
    m_steps.append(QStringLiteral("remoteMessage"));
    // A remote message does not count towards `shown`, so the notification and the answer speak
    // for the earlier steps only.
    displayRemoteMessageIfAvailable();

    // 9.
    NotificationCenter::defaultCenter().post(PostLoginCompleteNotification, nullptr, {{PromptShownKey, shown}});
    return shown;
}

int OLPostLoginPromptChain::currentBuildNumber() {
    if (g_buildNumberForTesting > 0)
        return g_buildNumberForTesting;
    return KEYLOFT_BUILD_NUMBER;
}

// Zero or a negative number brings back the compiled build number.
void OLPostLoginPromptChain::setCurrentBuildNumberForTesting(int number) {
    g_buildNumberForTesting = number;
}

// Asking can also write. With 0 stored and build 345 it stores 345 and answers false; build 350
// then gets true, and an older build 340 gets false.
bool OLPostLoginPromptChain::releaseNotesAvailable() {
    const int current = currentBuildNumber();
    const qint64 stored = m_defaults.integerForKey(OLLastHighlightBuildNumberKey);
    if (stored == 0) {
        // A first installation shows no release notes.
        m_defaults.setInteger(OLLastHighlightBuildNumberKey, current);
        return false;
    }
    return stored < current;
}

void OLPostLoginPromptChain::showReleaseNotes() {
    // Stored before the window opens, so later checks for this build answer false however the
    // window is closed.
    m_defaults.setInteger(OLLastHighlightBuildNumberKey, currentBuildNumber());
    m_host.showReleaseNotesWindow();
}

// An agent version of 2 with launch at login on needs the update; version 3, or launch at login
// off, does not.
bool OLPostLoginPromptChain::sidewickAgentScriptNeedsUpdate() const {
    return m_defaults.integerForKey(OLAgentVersionNumberKey) < CurrentAgentVersion &&
           m_defaults.boolForKey(OLPreferenceLaunchAtLoginKey);
}

// An empty answer means no usable folder: the search then finds no files, and deleteOldBackups()
// shows an alert.
QString OLPostLoginPromptChain::oldBackupsFolder() const {
    const QVariant value = m_defaults.value(OLBackupPathPreferenceKey);
    // Only a path names a folder here; the bookmarks of other systems do not resolve.
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString path = value.toString();
    return path.isEmpty() ? QString() : path;
}

bool OLPostLoginPromptChain::oldBackupsPresent() const {
    return !oldBackupFiles(oldBackupsFolder()).isEmpty();
}

// Counted from now, so each call replaces an earlier date with one 14 days ahead.
void OLPostLoginPromptChain::scheduleOldBackupsRemovalReminder() {
    m_defaults.setValue(OldBackupsReminderKey, now().addDays(OldBackupsRemindDays));
}

void OLPostLoginPromptChain::promptToRemoveOldBackups() {
    MVMacAlertController alert = MVMacAlertController::alertWithHelpURLKey(
        QStringLiteral("OLRemoveOldBackupsHelpURLKey"),
        QCoreApplication::translate("OLPostLoginPromptChain", "Keyloft Upgrade Cleanup"),
        QCoreApplication::translate("OLPostLoginPromptChain",
                                    "This version of Keyloft includes security and sync improvements that are "
                                    "incompatible with Keyloft 3 backup data files. Would you like to remove these "
                                    "files now?"),
        MVMacAlertController::Warning);
    alert.setShowsSuppressionButton(true);
    // The shared state is copied into the Cancel action, so the checkbox is read when the user
    // answers and outlives this function's local alert.
    const std::shared_ptr<bool> suppressed = alert.suppressionState();
    alert.addAction(
        MVAlertAction::actionWithTitle(QCoreApplication::translate("OLPostLoginPromptChain", "Remove Obsolete Backups"),
                                       MVAlertAction::Default, guarded([this] { deleteOldBackups(); })));
    alert.addAction(MVAlertAction::actionWithTitle(QCoreApplication::translate("OLPostLoginPromptChain", "Cancel"),
                                                   MVAlertAction::Cancel, guarded([this, suppressed] {
                                                       // A ticked box ends these prompts for good;
                                                       // otherwise the question returns after 14 days. The
                                                       // checkbox has no effect on the remove button.
                                                       if (*suppressed)
                                                           m_defaults.setBool(SuppressOldBackupsKey, true);
                                                       else
                                                           scheduleOldBackupsRemovalReminder();
                                                   })));
    alert.presentAlert(m_host.mainWindow());
}

// The folder must be known before anything else happens; without one it shows an alert, leaves the
// settings alone and answers 0.
int OLPostLoginPromptChain::deleteOldBackups() {
    const QString folder = oldBackupsFolder();
    if (folder.isEmpty()) {
        MVMacAlertController alert(
            QCoreApplication::translate("OLPostLoginPromptChain", "Unable to Access Backups"),
            QCoreApplication::translate("OLPostLoginPromptChain",
                                        "Keyloft does not have permission to access the old backup files for removal."),
            MVMacAlertController::Warning);
        alert.presentAlert(m_host.mainWindow());
        return 0;
    }
    // From here the progress sheet is open, and each path closes it: dismissed before the error
    // alert, or finished with the count.
    m_host.showProgressSheetWithMessage(
        QCoreApplication::translate("OLPostLoginPromptChain", "Removing obselete backups..."));
    // The folder is searched afresh, since its files may have changed after the prompt was decided
    // on.
    const QStringList files = oldBackupFiles(folder);
    bool failed = false;
    for (const QString& path : files) {
        QFile file(path);
        // The first file that cannot be removed ends the loop; those removed before it stay
        // removed.
        if (!file.remove()) {
            failed = true;
            m_host.dismissProgressSheet();
            MVMacAlertController alert(
                QCoreApplication::translate("OLPostLoginPromptChain", "Unable to Delete File"),
                file.errorString().isEmpty()
                    ? QCoreApplication::translate("OLPostLoginPromptChain",
                                                  "An unknown error occurred deleting the backup files.")
                    : file.errorString(),
                MVMacAlertController::Warning);
            alert.presentAlert(m_host.mainWindow());
            break;
        }
    }
    // The path was read above and is no longer needed. With it gone, oldBackupsPresent() is false
    // until a folder is set again.
    m_defaults.removeObject(OLBackupPathPreferenceKey);
    if (!failed)
        m_host.finishProgressSheetWithMessage(
            QCoreApplication::translate("OLPostLoginPromptChain", "Removed %1 obselete backups").arg(files.size()));
    // Counts the files found: with 5 found and the third failing, the answer is still 5.
    return int(files.size());
}

QString OLPostLoginPromptChain::languageCode() {
    const QStringList languages = QLocale().uiLanguages();
    const QString first = languages.isEmpty() ? QString() : languages.constFirst();
    // "de-DE" gives "de", and "pt-BR" and "pt-PT" both give "pt". An empty list or a first entry
    // under two characters gives "en".
    return first.size() >= 2 ? first.left(2).toLower() : QStringLiteral("en");
}

// The caller keeps ownership, so the service must live until it is replaced; null returns to the
// shared one.
void OLPostLoginPromptChain::setRemoteMessageService(RemoteMessageService* service) {
    g_messageService = service;
}

void OLPostLoginPromptChain::displayRemoteMessageIfAvailable(std::function<void()> done) {
    RemoteMessageService& service = g_messageService ? *g_messageService : RemoteMessageService::sharedService();
    const std::weak_ptr<bool> alive = m_alive;
    // The reply is handed to the main thread before `this` is used. The token is tested inside the
    // posted block because the chain can go while that block waits; `done` is then not called.
    service.fetchMessageWithCompletion([this, alive, done](std::optional<RemoteMessage> message) {
        MainThread::post([this, alive, message = std::move(message), done] {
            // A chain that went (its host with it) shows nothing more.
            if (alive.expired())
                return;
            // A message for other platforms is treated like no message, and is not marked as
            // viewed.
            if (!message || !message->platforms.contains(RemoteMessageService::platformName())) {
                if (done)
                    done();
                return;
            }
            displayRemoteMessage(*message, done);
        });
    });
}

void OLPostLoginPromptChain::displayRemoteMessage(const RemoteMessage& message, std::function<void()> done) {
    const QString code = languageCode();
    // A message without a title gets a general heading.
    const QString title = message.hasTitle()
                              ? RemoteMessage::translationForLanguageCode(message.title, code)
                              : QCoreApplication::translate("OLPostLoginPromptChain", "Important Message");
    MVMacAlertController alert(title, RemoteMessage::translationForLanguageCode(message.message, code),
                               MVMacAlertController::Informational);
    // Captures copies and not `this`, so answering the alert works even after the chain has gone.
    // The service is looked up at that moment, not when the alert was built.
    const auto viewed = [message, done] {
        RemoteMessageService& service = g_messageService ? *g_messageService : RemoteMessageService::sharedService();
        service.viewedMessage(message);
        if (done)
            done();
    };
    // Without a valid link, Dismiss is the only button.
    if (message.url.isValid())
        alert.addAction(
            MVAlertAction::actionWithTitle(QCoreApplication::translate("OLPostLoginPromptChain", "More Info"),
                                           MVAlertAction::Default, [message, viewed] {
                                               MVBundledURLHandler::sharedHandler().openURL(message.url);
                                               viewed();
                                           }));
    alert.addAction(MVAlertAction::actionWithTitle(QCoreApplication::translate("OLPostLoginPromptChain", "Dismiss"),
                                                   MVAlertAction::Cancel, viewed));
    alert.presentAlert(m_host.mainWindow());
}
