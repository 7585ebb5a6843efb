#pragma once

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"

#include <QHash>
#include <QObject>
#include <QWeakPointer>

// Watches the entries and categories the main window's lists hold: saves each one whose
// dirty flag changes and reports the changes the lists follow. Each record is watched at
// most once. Records whose observer notification is off are passed by (their changes
// emit nothing).
//
// Watching a record only marks it: the changes arrive through the one shared
// DMChangeRelay, so a list of thousands of entries costs no connection per entry.
class ModelObserver : public QObject {
    Q_OBJECT
public:
    explicit ModelObserver(QObject* parent = nullptr);
    ~ModelObserver() override;

    void observe(const DMEntryPtr& entry);
    void observe(const DMCategoryPtr& category);
    void ignore(const DataModel* record);
    void ignoreAll();
    bool isObserving(const DataModel* record) const { return m_watched.contains(record); }
    int observedCount() const { return int(m_watched.size()); }

signals:
    void favoriteChanged(const DMEntryPtr& entry, bool favorite);
    void entryRenamed(const DMEntryPtr& entry);
    void entryAttachmentsChanged(const DMEntryPtr& entry);
    void categoryRenamed(const DMCategoryPtr& category);
    // A save raised; the record stays dirty.
    void saveFailed(DataModel* record, const QString& reason);

private:
    enum class Kind { Entry, Category };
    struct Watch {
        QWeakPointer<DataModel> record;
        Kind kind = Kind::Entry;
    };

    void watch(const QSharedPointer<DataModel>& record, Kind kind);
    // The record while this observer watches it and it lives; else null.
    QSharedPointer<DataModel> watched(const DataModel* record, Kind* kind = nullptr) const;
    void relayedNameChanged(DataModel* record);
    void save(DataModel* record);

    QHash<const DataModel*, Watch> m_watched;
};
