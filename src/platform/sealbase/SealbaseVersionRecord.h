#pragma once

#include <QPointer>

struct sqlite3;
class SealbaseFileHeader;
class UserDefaults;

// The newest commit counter seen of each database, kept in the user's configuration, so that
// an open can tell that the file is older than the one last opened here. Not locked: the
// manager calls it under its own lock.
class SealbaseVersionRecord {
public:
    void setRecord(UserDefaults* record);

    // True after an open that found the database older than the one last opened here.
    bool isOlderThanLastOpened() const { return m_olderThanLastOpened; }

    // An open: compares the counter of the file open on `db` with the one last seen and
    // remembers the current one.
    void noteOpened(sqlite3* db);
    // Remembers the counter of the file open on `db` (null: nothing to remember).
    void remember(sqlite3* db) { remember(db, false); }
    // An explicit revert from a backup: the restored version is the one to compare later
    // opens with.
    void noteRestored(const SealbaseFileHeader& header);

private:
    void remember(sqlite3* db, bool compare);

    QPointer<UserDefaults> m_record; // cleared if the configuration goes first at exit
    bool m_olderThanLastOpened = false;
};
