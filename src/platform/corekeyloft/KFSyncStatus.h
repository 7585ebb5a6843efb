#pragma once

#include <QString>

// The cloud service's status as the status display shows it.
struct KFSyncStatus {
    enum State { Initializing = 0, Ready = 1, Unauthorized = 2, Offline = 3, Error = 4 };
    int state = Initializing;
    QString message;

    static KFSyncStatus statusInitializing() { return {Initializing, {}}; }
    static KFSyncStatus statusReady() { return {Ready, {}}; }
    static KFSyncStatus statusUnauthorized() { return {Unauthorized, {}}; }
    bool operator==(const KFSyncStatus&) const = default;
};
