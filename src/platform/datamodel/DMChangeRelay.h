#pragma once

#include <QObject>

class DataModel;
class DMEntry;

// One place to hear the changes of many records at once, in place of a connection to
// each of them: a record reports here only while it is watched (DataModel::watchChanges),
// right after it has emitted its own signal. The pointers are the records that changed.
class DMChangeRelay : public QObject {
    Q_OBJECT
public:
    static DMChangeRelay* shared();

signals:
    void dirtyChanged(DataModel* record, bool dirty);
    // An entry's or a category's name.
    void nameChanged(DataModel* record);
    void favoriteChanged(DMEntry* entry, bool favorite);
    void hasAttachmentsChanged(DMEntry* entry, bool hasAttachments);

private:
    using QObject::QObject;
};
