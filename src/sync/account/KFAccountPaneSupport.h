#pragma once

#include "platform/foundation/Error.h"

#include <QString>

// What the cloud account panes share: how they read an e-mail address, how they word a failed
// sign-in, and what a successful sign-in changes.
namespace KFAccountPanes {

// The text in lower case with spaces and tabs trimmed from both ends.
QString normalizedEmail(const QString& text);
bool validateEmailAddress(const QString& email);

// The message for a failed sign-in: for code 10 the description with the failure reason on
// a line of its own; for any other code the failure reason, or the description without one.
QString signInFailureMessage(const Error& error);

// Keyloft Cloud becomes the selected sync service.
void selectKeyloftCloudSyncService();

} // namespace KFAccountPanes
