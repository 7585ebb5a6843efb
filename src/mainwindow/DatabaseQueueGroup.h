#pragma once

#include "platform/datamodel/DataModel.h"

#include <QList>
#include <QSharedPointer>

#include <functional>

class QObject;

using DataModelPtr = QSharedPointer<DataModel>;

// Bulk work on records: `task` runs for each record, one block per record on the database
// manager's own queue; once the last has run, `done` runs on `context`'s thread with the
// records whose task answered true, in their order. A task that throws counts as failed.
void runEachOnDatabaseQueue(QObject* context, const QList<DataModelPtr>& records,
                            std::function<bool(const DataModelPtr&)> task,
                            std::function<void(const QList<DataModelPtr>&)> done);
