#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

// Base of every record: a stable key, timestamps as SQLite date-time text (UTC,
// "YYYY-MM-DD HH:MM:SS"), the dirty flag and the save / destroy life.
//
// save() of a clean record writes nothing and leaves `dirty` alone; a failed write raises
// DataModelException. With the end-session flag set, a save or destroy ends the sync
// session (DMSession) once it has written.
class DataModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(bool dirty READ isDirty NOTIFY dirtyChanged)
public:
    explicit DataModel(QObject* parent = nullptr);
    ~DataModel() override;

    // Records alive in this process (the lock drops them all; tests check it).
    static int liveCount();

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
    void watchChanges() { ++m_changeWatchers; }
    void unwatchChanges() {
        if (m_changeWatchers > 0)
            --m_changeWatchers;
    }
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
