/*
 * Answers OLUpdater's questions from the user's settings, reading them afresh at each call, so a
 * changed beta or statistics setting takes effect at the next one. The feed addresses themselves
 * come from MVBundledURLHandler, and a skipped version is posted through MVStatisticsMessenger.
 */
#include "app/OLUpdaterDelegate.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "util/OLPreferenceKeys.h"
#include "platform/foundation/UserDefaults.h"

namespace {
constexpr int SkippedVersionAction = 119;
constexpr int StatisticsType = 3;
} // namespace

OLUpdaterDelegate& OLUpdaterDelegate::sharedDelegate() {
    static OLUpdaterDelegate shared; // thread-safe initialisation
    return shared;
}

QString OLUpdaterDelegate::feedURLString() const {
    const bool beta = UserDefaults::standard().boolForKey(OLPreferenceEnableBetaUpdatesKey);
    return MVBundledURLHandler::sharedHandler().stringForKey(beta ? OLUpdaterBetaFeedKey : OLUpdaterReleaseFeedKey);
}

bool OLUpdaterDelegate::mayPerformUpdateCheck(CheckKind kind, bool applicationLaunchedAgent) const {
    // With applicationLaunchedAgent true, UserInitiated gives true while Scheduled and Background
    // give false; with it false, all three pass.
    return kind == CheckKind::UserInitiated || !applicationLaunchedAgent;
}

void OLUpdaterDelegate::userDidSkipThisVersion(const MVReleaseFeed::Release& release) const {
    if (!UserDefaults::standard().boolForKey(OLAnonymousStatisticsPreference))
        return;
    MVStatisticsMessenger::sharedMessenger().postObject(
        {{QStringLiteral("action"), MVStatisticsMessenger::nameForStatisticsAction(SkippedVersionAction)},
         {QStringLiteral("skipped_version"), release.version},
         {QStringLiteral("skipped_build"), release.build}},
        StatisticsType);
}
