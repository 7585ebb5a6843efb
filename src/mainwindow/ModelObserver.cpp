/*
 * Saves watched records when they change and turns the shared relay's raw-pointer reports into
 * signals that carry shared pointers. The constructor connects once to the relay, so every handler
 * first looks its pointer up in m_watched and drops records this observer does not hold. The table
 * keeps weak pointers, so watching does not prolong a record's life. Adding a record marks it with
 * watchChanges; ignore, ignoreAll and the destructor take that mark off the records still alive.
 */
#include "mainwindow/ModelObserver.h"

#include "platform/datamodel/DMChangeRelay.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"

ModelObserver::ModelObserver(QObject* parent) : QObject(parent) {
    const DMChangeRelay* relay = DMChangeRelay::shared();
    // The strong pointer is held until save returns, so the record cannot be freed while it is
    // being written.
    connect(relay, &DMChangeRelay::dirtyChanged, this, [this](DataModel* record, bool) {
        if (const QSharedPointer<DataModel> strong = watched(record))
            save(strong.data());
    });
    connect(relay, &DMChangeRelay::nameChanged, this, &ModelObserver::relayedNameChanged);
    connect(relay, &DMChangeRelay::favoriteChanged, this, [this](DMEntry* entry, bool favorite) {
        if (const QSharedPointer<DataModel> strong = watched(entry))
            emit favoriteChanged(strong.staticCast<DMEntry>(), favorite);
    });
    connect(relay, &DMChangeRelay::hasAttachmentsChanged, this, [this](DMEntry* entry, bool) {
        if (const QSharedPointer<DataModel> strong = watched(entry))
            emit entryAttachmentsChanged(strong.staticCast<DMEntry>());
    });
}

ModelObserver::~ModelObserver() {
    ignoreAll();
}

void ModelObserver::watch(const QSharedPointer<DataModel>& record, Kind kind) {
    if (!record || m_watched.contains(record.data()))
        return;
    record->watchChanges();
    m_watched.insert(record.data(), Watch{record, kind});
}

void ModelObserver::observe(const DMEntryPtr& entry) {
    watch(entry, Kind::Entry);
}

void ModelObserver::observe(const DMCategoryPtr& category) {
    watch(category, Kind::Category);
}

// A record freed while watched leaves an expired entry: it can never match a newer record
// at the same address.
QSharedPointer<DataModel> ModelObserver::watched(const DataModel* record, Kind* kind) const {
    const auto found = m_watched.constFind(record);
    if (found == m_watched.cend())
        return {};
    if (kind)
        *kind = found->kind;
    // An expired weak pointer gives null, so callers treat a freed record like an unwatched one.
    return found->record.toStrongRef();
}

void ModelObserver::relayedNameChanged(DataModel* record) {
    // Names are relayed as plain DataModel pointers, so the kind stored by observe decides which
    // static cast is valid.
    Kind kind = Kind::Entry;
    const QSharedPointer<DataModel> strong = watched(record, &kind);
    if (!strong)
        return;
    if (kind == Kind::Entry)
        emit entryRenamed(strong.staticCast<DMEntry>());
    else
        emit categoryRenamed(strong.staticCast<DMCategory>());
}

void ModelObserver::ignore(const DataModel* record) {
    // For an unknown record take returns a default Watch, whose null pointer makes the call do
    // nothing.
    const Watch gone = m_watched.take(record);
    if (const QSharedPointer<DataModel> strong = gone.record.toStrongRef())
        strong->unwatchChanges();
}

void ModelObserver::ignoreAll() {
    for (const Watch& watch : std::as_const(m_watched))
        if (const QSharedPointer<DataModel> strong = watch.record.toStrongRef())
            strong->unwatchChanges();
    m_watched.clear();
}

// A save that clears the flag reports once more; a clean record writes nothing then.
void ModelObserver::save(DataModel* record) {
    if (!record->notifyObservers())
        return;
    try {
        // This runs inside a signal handler, so a DataModelException becomes saveFailed instead of
        // passing through Qt's signal delivery.
        record->save();
    } catch (const DataModelException& failure) {
        qCWarning(lcMainWindow).noquote() << "Could not save a changed record:" << failure.what();
        emit saveFailed(record, QString::fromUtf8(failure.what()));
    }
}
