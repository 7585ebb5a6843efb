/*
 * Runs one password attempt on a pool thread and hands the result to a callback on the main
 * thread.
 */
#include "quickaccess/OLDatabaseUnlock.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

void OLDatabaseUnlock::openInBackground(SealbaseManager* manager, QString password, QObject* receiver,
                                        std::function<void(bool opened)> done) {
    QPointer<QObject> self(receiver);
    QThreadPool::globalInstance()->start(
        [self, manager, password, done = std::move(done)]() mutable {
            const bool opened = manager->openKeyloftDatabaseWithPassword(password);
            wipeString(password);
            // The receiver is tested inside the posted call because it may be destroyed while the
            // attempt runs; manager is a plain pointer and must outlive the job.
            MainThread::post([self, opened, done] {
                if (self)
                    done(opened);
            });
        },
        QThread::HighPriority);
    wipeString(password);
}
