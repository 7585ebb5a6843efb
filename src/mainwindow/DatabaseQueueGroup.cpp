/*
 * Spreads work over the database queue and collects the results on the context's thread. Each
 * block runs its task on the queue, then posts the outcome back; the last outcome to arrive calls
 * done. The shared Group is changed only in those posted calls, so it needs no lock.
 */
#include "mainwindow/DatabaseQueueGroup.h"

#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"

#include <QMetaObject>

#include <memory>

void runEachOnDatabaseQueue(QObject* context, const QList<DataModelPtr>& records,
                            std::function<bool(const DataModelPtr&)> task,
                            std::function<void(const QList<DataModelPtr>&)> done) {
    if (records.isEmpty()) {
        // Without records no block would ever report back, so done is called directly, before this
        // function returns.
        done({});
        return;
    }
    struct Group {
        int pending = 0;
        QList<bool> succeeded;
    };
    auto group = std::make_shared<Group>();
    // The full count is set before anything is queued, so an early result cannot bring it to zero.
    group->pending = int(records.size());
    group->succeeded = QList<bool>(records.size(), false);
    SealbaseManager* database = DMSql::database();
    for (int i = 0; i < records.size(); ++i) {
        const DataModelPtr record = records.at(i);
        database->inQueueAsync([context, record, i, group, task, done, records](SealbaseManager*) {
            bool ok = false;
            try {
                ok = task(record);
            } catch (const DataModelException& failure) {
                qCWarning(lcMainWindow).noquote() << "Could not write a record:" << failure.what();
            }
            QMetaObject::invokeMethod(
                context,
                [group, i, ok, done, records]() {
                    group->succeeded[i] = ok;
                    // With three records of which the second throws, pending goes 3, 2, 1, 0 and
                    // done gets the first and third.
                    if (--group->pending > 0)
                        return;
                    QList<DataModelPtr> finished;
                    for (int j = 0; j < records.size(); ++j)
                        if (group->succeeded.at(j))
                            finished.append(records.at(j));
                    done(finished);
                },
                Qt::QueuedConnection);
        });
    }
}
