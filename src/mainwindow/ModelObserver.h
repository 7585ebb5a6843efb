#pragma once

#include "DMCategory.h"
#include "DMEntry.h"

#include <QHash>
#include <QList>
#include <QObject>

// Watches the entries and categories the main window's lists hold: saves each one whose
// dirty flag changes and reports the changes the lists follow. Each record is watched at
// most once. Records whose observer notification is off are passed by (their changes
// emit nothing).
class ModelObserver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ModelObserver() override;

    void observe(const DMEntryPtr& entry);
    void observe(const DMCategoryPtr& category);
    void ignore(const DataModel* record);
    void ignoreAll();
    bool isObserving(const DataModel* record) const { return m_connections.contains(record); }
    int observedCount() const { return int(m_connections.size()); }

signals:
    void favoriteChanged(const DMEntryPtr& entry, bool favorite);
    void entryRenamed(const DMEntryPtr& entry);
    void entryAttachmentsChanged(const DMEntryPtr& entry);
    void categoryRenamed(const DMCategoryPtr& category);
    // A save raised; the record stays dirty.
    void saveFailed(DataModel* record, const QString& reason);

private:
    void watchDirty(const QSharedPointer<DataModel>& record, QList<QMetaObject::Connection>& connections);
    void save(DataModel* record);

    QHash<const DataModel*, QList<QMetaObject::Connection>> m_connections;
};
