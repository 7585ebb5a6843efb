/*
 * Keeps one process-wide table from service number to sign-out function, guarded by a mutex, and
 * runs the entry asked for.
 */
#include "sync/OLSyncServiceUnlinker.h"

#include <QHash>

#include <mutex>

namespace {
std::mutex unlinkersMutex;
QHash<int, OLSyncServiceUnlinker::Unlink>& unlinkers() {
    static QHash<int, OLSyncServiceUnlinker::Unlink> table;
    return table;
}
} // namespace

void OLSyncServiceUnlinker::setUnlinker(int serviceType, Unlink unlink) {
    std::lock_guard lock(unlinkersMutex);
    if (unlink)
        unlinkers().insert(serviceType, std::move(unlink));
    else
        unlinkers().remove(serviceType);
}

bool OLSyncServiceUnlinker::hasUnlinker(int serviceType) {
    std::lock_guard lock(unlinkersMutex);
    return unlinkers().contains(serviceType);
}

void OLSyncServiceUnlinker::unlink(int serviceType, Done done) {
    Unlink unlink;
    {
        // The function is copied under the lock and run after its release, so an unlinker can call
        // back into this class without a deadlock.
        std::lock_guard lock(unlinkersMutex);
        unlink = unlinkers().value(serviceType);
    }
    if (unlink)
        unlink(std::move(done));
    else if (done)
        done(Error());
}
