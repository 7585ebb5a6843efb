#pragma once

#include "platform/corekeyloft/MVReleaseFeed.h"

#include <QString>

// The updater's answers: which feed to read, when checks may run, what a skipped version
// reports. Holds no state; one shared instance.
class OLUpdaterDelegate {
public:
    enum class CheckKind { UserInitiated = 0, Scheduled = 1, Background = 2 };

    static OLUpdaterDelegate& sharedDelegate();

    // The beta feed when OLPreferenceEnableBetaUpdatesKey is on, else the release feed,
    // resolved at the moment of asking.
    QString feedURLString() const;
    // A check the user asked for always may run; others only when the helper agent's hot key
    // did not launch the application.
    bool mayPerformUpdateCheck(CheckKind kind, bool applicationLaunchedAgent) const;
    // Reports the skipped version to the statistics when the user opted in.
    void userDidSkipThisVersion(const MVReleaseFeed::Release& release) const;
};
