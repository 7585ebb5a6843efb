#pragma once

#include "info/OLPostLoginPromptHost.h"

#include <QPointer>

class AppDelegate;
class ProgressSheet;

// The application's side of the prompts after an unlock: the main window, the sign-in link,
// the sync-key backup window, the release notes and the progress sheet. Keyloft Cloud and the
// helper agent's script update answer "not available" until their windows exist.
class AppPostLoginPromptHost final : public OLPostLoginPromptHost {
public:
    explicit AppPostLoginPromptHost(AppDelegate& app) : m_app(app) {}

    QWidget* mainWindow() const override;
    bool useMagicLinkTokenToSignInToKFIfAvailable() override;
    bool isKeyloftCloudAvailable() const override;
    void promptForKeyloftCloudUpgrade() override;
    bool canBackupSyncKey() const override;
    void promptToBackupSyncKey() override;
    void showReleaseNotesWindow() override;
    unsigned buildVariant() const override;
    void showProgressSheetWithMessage(const QString& message) override;
    void finishProgressSheetWithMessage(const QString& message) override;
    void dismissProgressSheet() override;

private:
    AppDelegate& m_app;
    QPointer<ProgressSheet> m_progress;
};
