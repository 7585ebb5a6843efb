#include "ModelObserver.h"

#include "DataModelException.h"
#include "Logging.h"

ModelObserver::~ModelObserver() { ignoreAll(); }

void ModelObserver::watchDirty(const QSharedPointer<DataModel>& record, QList<QMetaObject::Connection>& connections) {
    DataModel* raw = record.data();
    connections.append(connect(raw, &DataModel::dirtyChanged, this, [this, raw](bool) { save(raw); }));
}

void ModelObserver::observe(const DMEntryPtr& entry) {
    if (!entry || m_connections.contains(entry.data()))
        return;
    QList<QMetaObject::Connection> connections;
    watchDirty(entry, connections);
    const QWeakPointer<DMEntry> weak = entry;
    connections.append(connect(entry.data(), &DMEntry::favoriteChanged, this, [this, weak](bool favorite) {
        if (const DMEntryPtr strong = weak.toStrongRef())
            emit favoriteChanged(strong, favorite);
    }));
    connections.append(connect(entry.data(), &DMEntry::nameChanged, this, [this, weak](const QString&) {
        if (const DMEntryPtr strong = weak.toStrongRef())
            emit entryRenamed(strong);
    }));
    connections.append(connect(entry.data(), &DMEntry::hasAttachmentsChanged, this, [this, weak](bool) {
        if (const DMEntryPtr strong = weak.toStrongRef())
            emit entryAttachmentsChanged(strong);
    }));
    m_connections.insert(entry.data(), connections);
}

void ModelObserver::observe(const DMCategoryPtr& category) {
    if (!category || m_connections.contains(category.data()))
        return;
    QList<QMetaObject::Connection> connections;
    watchDirty(category, connections);
    const QWeakPointer<DMCategory> weak = category;
    connections.append(connect(category.data(), &DMCategory::nameChanged, this, [this, weak](const QString&) {
        if (const DMCategoryPtr strong = weak.toStrongRef())
            emit categoryRenamed(strong);
    }));
    m_connections.insert(category.data(), connections);
}

void ModelObserver::ignore(const DataModel* record) {
    const auto connections = m_connections.take(record);
    for (const QMetaObject::Connection& connection : connections)
        disconnect(connection);
}

void ModelObserver::ignoreAll() {
    for (const auto& connections : std::as_const(m_connections))
        for (const QMetaObject::Connection& connection : connections)
            disconnect(connection);
    m_connections.clear();
}

// A save that clears the flag reports once more; a clean record writes nothing then.
void ModelObserver::save(DataModel* record) {
    if (!record->notifyObservers())
        return;
    try {
        record->save();
    } catch (const DataModelException& failure) {
        qCWarning(lcMainWindow).noquote() << "Could not save a changed record:" << failure.what();
        emit saveFailed(record, QString::fromUtf8(failure.what()));
    }
}
