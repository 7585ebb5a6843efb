#pragma once

#include "platform/corekeyloft/RemoteMessageService.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class Clock;
class OLPostLoginPromptHost;
class UserDefaults;

// The prompts after an unlock: at most one of cloud sign-in, the Keyloft Cloud upgrade sheet,
// the removal of obsolete backups, the sync-key backup reminder, the release notes of a new
// build and the helper agent's script update, in that order of priority; then the message of
// Keyloft's message service; then EWCPostLoginCompleteNotificationName. Every decision is taken
// afresh from the settings at each unlock.
class OLPostLoginPromptChain {
public:
    static constexpr int CurrentAgentVersion = 3;
    static constexpr int UpgradeRemindDays = 7;
    static constexpr int OldBackupsRemindDays = 14;

    // `clock` null: the shared clock. `defaults` null: the standard settings.
    explicit OLPostLoginPromptChain(OLPostLoginPromptHost& host, UserDefaults* defaults = nullptr,
                                    Clock* clock = nullptr);

    // Runs the chain after an unlock with the registered host; without one only posts the
    // notification (nothing shown).
    static bool runShared();
    // Drops the chain of the last run with whatever it still had queued (its host goes).
    static void resetShared();

    // The chain. Answers whether a prompt was shown or queued.
    bool postLoginInteractiveUpgrades();
    // What the chain did on its last run, in order ("upgradeSheet", "oldBackups", ...).
    QStringList steps() const { return m_steps; }

    // The build number of this program (the release notes are shown once per new build).
    static int currentBuildNumber();
    static void setCurrentBuildNumberForTesting(int number);

    // A date is due within its own calendar day, or once it has passed.
    bool isDue(const QDateTime& date) const;

    bool releaseNotesAvailable();
    void showReleaseNotes();
    bool sidewickAgentScriptNeedsUpdate() const;

    // Obsolete backups (".db" files of the previous major version in the backup folder).
    QString oldBackupsFolder() const;
    bool oldBackupsPresent() const;
    void promptToRemoveOldBackups();
    void scheduleOldBackupsRemovalReminder();
    // Removes them; answers how many were found.
    int deleteOldBackups();

    // The remote message: fetched, then shown as plain text in an alert; the completion
    // (for tests) runs once the message was handled or found absent.
    void displayRemoteMessageIfAvailable(std::function<void()> done = {});
    static QString languageCode();
    // Shows `message` and marks it viewed when the alert is answered.
    void displayRemoteMessage(const RemoteMessage& message, std::function<void()> done = {});
    // Where "More Info" goes; the desktop's browser unless set (tests).
    static void setRemoteMessageService(RemoteMessageService* service);

private:
    QDateTime now() const;
    void queue(const QString& step, std::function<void()> block);
    // `block` runs only while this chain exists.
    std::function<void()> guarded(std::function<void()> block) const;

    OLPostLoginPromptHost& m_host;
    UserDefaults& m_defaults;
    Clock& m_clock;
    QStringList m_steps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
