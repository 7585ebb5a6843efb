/*
 * Holds the address, error-text and service-selection helpers of the account panes as free
 * functions without state of their own. The create-account pane normalises an address before
 * validating it, so the pattern sees trimmed, lower-case text.
 */
#include "sync/account/KFAccountPaneSupport.h"

#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/UserDefaults.h"

#include <QRegularExpression>

namespace KFAccountPanes {

namespace {
bool isSpaceOrTab(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
} // namespace

QString normalizedEmail(const QString& text) {
    const QString lower = text.toLower();
    qsizetype start = 0;
    qsizetype end = lower.size();
    while (start < end && isSpaceOrTab(lower.at(start)))
        ++start;
    while (end > start && isSpaceOrTab(lower.at(end - 1)))
        --end;
    return lower.mid(start, end - start);
}

bool validateEmailAddress(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(email).hasMatch();
}

QString signInFailureMessage(const Error& error) {
    const QString reason = error.failureReason();
    if (error.code() == 10)
        return reason.isEmpty() ? error.localizedDescription()
                                : error.localizedDescription() + QLatin1Char('\n') + reason;
    return reason.isEmpty() ? error.localizedDescription() : reason;
}

void selectKeyloftCloudSyncService() {
    // The choice is stored in two places, the user defaults and the sync configuration, which must
    // change together.
    UserDefaults::standard().setValue(QStringLiteral("OLSyncTypePreferenceKey"), QStringLiteral("OLSyncTypeMorvane"));
    KeyloftSyncState::sharedState().syncConfiguration().setSyncServiceType(0);
}

} // namespace KFAccountPanes
