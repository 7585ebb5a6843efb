#include "OLUpdaterDelegate.h"

#include "MVBundledURLHandler.h"
#include "MVStatisticsMessenger.h"
#include "UserDefaults.h"

namespace {
constexpr int SkippedVersionAction = 119;
constexpr int StatisticsType = 3;
} // namespace

OLUpdaterDelegate& OLUpdaterDelegate::sharedDelegate() {
    static OLUpdaterDelegate shared; // thread-safe initialisation
    return shared;
}

QString OLUpdaterDelegate::feedURLString() const {
    const bool beta = UserDefaults::standard().boolForKey(QStringLiteral("OLPreferenceEnableBetaUpdatesKey"));
    return MVBundledURLHandler::sharedHandler().stringForKey(beta ? QStringLiteral("OLUpdaterBetaFeedKey")
                                                                  : QStringLiteral("OLUpdaterReleaseFeedKey"));
}

bool OLUpdaterDelegate::mayPerformUpdateCheck(CheckKind kind, bool applicationLaunchedAgent) const {
    return kind == CheckKind::UserInitiated || !applicationLaunchedAgent;
}

void OLUpdaterDelegate::userDidSkipThisVersion(const MVReleaseFeed::Release& release) const {
    if (!UserDefaults::standard().boolForKey(QStringLiteral("OLAnonymousStatisticsPreference")))
        return;
    MVStatisticsMessenger::sharedMessenger().postObject(
        {{QStringLiteral("action"), MVStatisticsMessenger::nameForStatisticsAction(SkippedVersionAction)},
         {QStringLiteral("skipped_version"), release.version},
         {QStringLiteral("skipped_build"), release.build}},
        StatisticsType);
}
