#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

class DMChangeRelay;

// Base of every record: a stable key, timestamps as SQLite date-time text (UTC,
// "YYYY-MM-DD HH:MM:SS"), the dirty flag and the save / destroy life.
//
// save() of a clean record writes nothing and leaves `dirty` alone; a failed write raises
// DataModelException. With the end-session flag set, a save or destroy ends the sync
// session (DMSession) once it has written.
//
// Threads. A record belongs to the thread that made it (QObject::thread()). Another thread
// may read it, load it and save or destroy it while its own thread has handed it over: the
// owning thread queues the work (the database queue's record tasks, an export, a copy to the
// pasteboard, an attachment's data load) and does not touch the record again until the
// result comes back by a queued call. One thread at a time uses the record, the database
// serialises the statements, and the notifications it posts are delivered on the main
// thread, so no lock is needed. Records a worker makes (a search, an import) are its own;
// they move to the GUI thread before it hands them over (moveToThread).
// Watching is the GUI's: a record is watched and unwatched, and a watched record reports
// its changes to the relay, only on its own thread, since the relay's listeners are views
// holding plain pointers. Debug builds, and builds with KEYLOFT_RECORD_THREAD_CHECKS, stop
// the program when that is broken (checkOwningThread); others compile the check out.
class DataModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(bool dirty READ isDirty NOTIFY dirtyChanged)
public:
    explicit DataModel(QObject* parent = nullptr);
    ~DataModel() override;

    // Records alive in this process (the lock drops them all; tests check it).
    static int liveCount();
    // Whether this build checks that records are watched on their own thread (see Threads).
    static bool checksOwningThread();

    // A new record gets its key on first use; a loaded one carries its stored key.
    QString key() const;
    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty);
    // True until the record's row has been written (or loaded).
    bool isNewRecord() const { return m_newRecord; }
    QString created_at() const;
    QString updated_at() const;

    // Whether the record's row is in the database now.
    bool exists() const;
    // Reads the record's row (and, for records that have them, its associations).
    virtual void load();
    void save();
    // Writes the record as part of its owner's save (the owner's transaction, no
    // notification, no session end). A clean stored record writes nothing.
    void saveInOwner();
    void destroy();

    void setEndSessionWhenSaving(bool on) { m_endSessionWhenSaving = on; }
    bool endSessionWhenSaving() const { return m_endSessionWhenSaving; }

    // With notification off, changes neither mark the record dirty nor emit signals.
    void setNotifyObservers(bool on) { m_notifyObservers = on; }
    bool notifyObservers() const { return m_notifyObservers; }

    // While watched, the record also reports its dirty flag and its name, favourite and
    // attachment changes through DMChangeRelay::shared(). Each watcher adds one watch and
    // takes it away again; watching costs no connection.
    void watchChanges();
    void unwatchChanges();
    bool isWatched() const { return m_changeWatchers > 0; }

    // Sets one attribute and writes that column now (an existing record only).
    void updateAttribute(const QString& attribute, const QVariant& value, bool notify = true);

    static QString timestampNow();
    static QString timestamp(const QDateTime& instant);
    static QDateTime dateFromTimestamp(const QString& text);

signals:
    void dirtyChanged(bool dirty);
    // Every observable change, with the old and the new value.
    void attributeChanged(const QString& attribute, const QVariant& oldValue, const QVariant& newValue);

protected:
    virtual QString tableName() const = 0;
    // Inserts (when new) or updates the row, and writes what the record owns.
    virtual void writeRecord() = 0;
    // Deletes what the record owns; the base deletes the row itself afterwards.
    virtual void deleteOwned() {}
    // Stores one attribute in memory; returns its column name, or empty when unknown.
    virtual QString applyAttribute(const QString& attribute, const QVariant& value);
    // Emits the attribute's own change signal (after applyAttribute).
    virtual void emitAttributeSignal(const QString& attribute) { (void)attribute; }

    // The relay to report a change to: the shared one while the record is watched, else
    // none. Checks that a watched record changes on its own thread.
    DMChangeRelay* watchingRelay() const;
    // Stops the program when called off the record's own thread (see Threads above); does
    // nothing where the check is compiled out.
    void checkOwningThread(const char* where) const;

    // Records a change of an attribute: marks dirty and tells observers, when notifying.
    void changed(const QString& attribute, const QVariant& oldValue, const QVariant& newValue);
    // Sets `member`; on a real change records it and answers whether the caller should
    // emit the attribute's own signal.
    template <typename T> bool assign(T& member, const T& value, const QString& attribute) {
        if (member == value)
            return false;
        const QVariant old = QVariant::fromValue(member);
        member = value;
        changed(attribute, old, QVariant::fromValue(value));
        return m_notifyObservers;
    }
    void setKeyInternal(const QString& key) { m_key = key; }
    void setStamps(const QString& created, const QString& updated);
    void markStored() { m_newRecord = false; }
    // The record's row is gone: the next save inserts it again under the same key.
    void markUnstored() {
        m_newRecord = true;
        setDirty(true);
    }
    void touchUpdatedAt() { m_updatedAt = timestampNow(); }

private:
    friend class DMPasteboard;

    mutable QString m_key;
    mutable QString m_createdAt;
    mutable QString m_updatedAt;
    bool m_dirty = false;
    bool m_newRecord = true;
    bool m_endSessionWhenSaving = true;
    bool m_notifyObservers = true;
    int m_changeWatchers = 0;
};
