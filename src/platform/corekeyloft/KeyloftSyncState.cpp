/*
 * Holds the one shared state, created on first use, and picks its status image; states without a
 * case, such as the starting state 3, get the okay image.
 */
#include "platform/corekeyloft/KeyloftSyncState.h"

KeyloftSyncState& KeyloftSyncState::sharedState() {
    static KeyloftSyncState state;
    return state;
}

QString KeyloftSyncState::cloudServiceStateIconName() const {
    switch (cloudServiceState()) {
    case 6:
        return QStringLiteral("kfcloud.status.error.red");
    case 1:
    case 5:
        return QStringLiteral("kfcloud.status.offline");
    default:
        return QStringLiteral("kfcloud.status.okay");
    }
}
