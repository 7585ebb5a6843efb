/*
 * Answers the questions of the post-login prompts and carries out their requests, mostly by
 * handing them to the delegate, and keeps one progress sheet that is shown, finished and dismissed
 * in that order.
 */
#include "app/AppPostLoginPromptHost.h"

#include "app/AppDelegate.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVSyncConfiguration.h"
#include "mainwindow/ProgressSheet.h"

#include <QLabel>

QWidget* AppPostLoginPromptHost::mainWindow() const {
    return m_app.editWindow();
}

bool AppPostLoginPromptHost::useMagicLinkTokenToSignInToKFIfAvailable() {
    return m_app.useMagicLinkTokenToSignInToKFIfAvailable();
}

bool AppPostLoginPromptHost::isKeyloftCloudAvailable() const {
    return AppDelegate::isWindowBuilt(QStringLiteral("showKeyloftCloudSignInWindow:"));
}

void AppPostLoginPromptHost::promptForKeyloftCloudUpgrade() {
    m_app.promptForKeyloftCloudUpgrade();
}

// Both conditions are needed: the backup window must be built, and there must be a sync key to
// back up.
bool AppPostLoginPromptHost::canBackupSyncKey() const {
    return AppDelegate::isWindowBuilt(QStringLiteral("backupSyncKey:")) &&
           KeyloftSyncState::sharedState().syncConfiguration().hasSyncKey();
}

void AppPostLoginPromptHost::promptToBackupSyncKey() {
    m_app.backupSyncKeyWithAuthentication(false);
}

void AppPostLoginPromptHost::showReleaseNotesWindow() {
    m_app.showReleaseNotesWindow();
}

unsigned AppPostLoginPromptHost::buildVariant() const {
    return m_app.buildVariant();
}

void AppPostLoginPromptHost::showProgressSheetWithMessage(const QString& message) {
    // The sheet is made when there is none yet, with the main window of that moment as its parent,
    // and is reused for later messages.
    if (!m_progress)
        m_progress = new ProgressSheet(QStringLiteral("OldBackupsProgressSheet"), false, mainWindow());
    m_progress->messageLabel()->setText(message);
    m_progress->begin();
}

// Without a sheet from showProgressSheetWithMessage there is nothing to finish, and the call does
// nothing.
void AppPostLoginPromptHost::finishProgressSheetWithMessage(const QString& message) {
    if (!m_progress)
        return;
    m_progress->messageLabel()->setText(message);
    m_progress->showOK();
}

void AppPostLoginPromptHost::dismissProgressSheet() {
    if (m_progress)
        m_progress->dismiss();
}
