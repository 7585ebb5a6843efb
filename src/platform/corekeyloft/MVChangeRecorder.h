#pragma once

#include "platform/corekeyloft/MVChangeset.h"

#include <QList>

struct sqlite3;
struct sqlite3_session;

// Records the changes made to the synced tables of one connection with SQLite's session
// extension, and turns them into GUID-keyed records: an upsert with the row as it stands
// when the records are taken, a delete with the `updated_at` the row had.
//
// The session object must go before the connection closes: the owner calls stop() before a
// lock, a rekey or a restore closes the database.
class MVChangeRecorder {
public:
    MVChangeRecorder() = default;
    ~MVChangeRecorder();
    MVChangeRecorder(const MVChangeRecorder&) = delete;
    MVChangeRecorder& operator=(const MVChangeRecorder&) = delete;

    bool start(sqlite3* db);
    void stop();
    bool isRecording() const { return m_session != nullptr; }
    sqlite3* connection() const { return m_db; }

    // The changes since start() or the last take(), and a fresh recording from here on.
    // False (with nothing taken) when the session extension fails.
    bool take(QList<MVChangeRecord>* records);

    // Pauses the recording while a sync applies changes that came from elsewhere.
    void setEnabled(bool enabled);

    // Every row of the synced tables as upserts (a device's whole state).
    static bool snapshot(sqlite3* db, QList<MVChangeRecord>* records);
    // Upserts of the rows named by (table index, guid), read as they stand now.
    static bool readRows(sqlite3* db, const QList<QPair<int, QString>>& keys, QList<MVChangeRecord>* records);

private:
    bool attach();

    sqlite3* m_db = nullptr;
    sqlite3_session* m_session = nullptr;
};
