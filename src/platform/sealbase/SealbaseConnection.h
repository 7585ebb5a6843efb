#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/sealbase/SqlCursor.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// One SQLite connection to a sealed database file: opened through the sealing VFS with a
// derived key, set up for durability (rollback journal, synchronous FULL, temporary data
// in memory, secure delete), running statements with bound parameters only. Not
// thread-safe: the manager serialises its use.
class SealbaseConnection {
public:
    ~SealbaseConnection();
    SealbaseConnection(const SealbaseConnection&) = delete;
    SealbaseConnection& operator=(const SealbaseConnection&) = delete;

    // Opens the file at `path`, whose header `key` has been verified against. `isNew` sets
    // up a freshly created file (the page seal's reserved bytes); only the create path and a
    // file whose header states it has no pages yet are new.
    static std::unique_ptr<SealbaseConnection> open(const QString& path, const SecureBytes& key, bool isNew,
                                                    Error* error);

    sqlite3* handle() const { return m_db; }

    // Runs every statement of `sql`, binding `params` in order across them. Rows of the
    // statements go to `rows` when given; `first` takes the first column of the first row.
    bool run(const QString& sql, const QVariantList& params, QList<QVariantMap>* rows, Error* error,
             QVariant* first = nullptr);
    // Same, handing each row to `handler` as it is read.
    bool run(const QString& sql, const QVariantList& params, const SqlRowHandler& handler, Error* error);

    // Attaches the sealed file at `path` as `schema` with its verified `key`.
    bool attach(const QString& path, const QString& schema, const SecureBytes& key, bool isNew, Error* error);

    void close();

private:
    explicit SealbaseConnection(sqlite3* db) : m_db(db) {}
    bool setUp(bool isNew, Error* error);
    struct Sink {
        const SqlRowHandler* handler = nullptr;
        QVariant* first = nullptr;
        bool hasFirst = false;
    };
    bool runSink(const QString& sql, const QVariantList& params, Sink& sink, Error* error);
    bool runOne(sqlite3_stmt* statement, const QVariantList& params, int* next, Sink& sink, Error* error);
    Error failure(int rc, quint64 tamperBefore) const;
    void dropCache();
    static int authorize(void* self, int action, const char*, const char*, const char*, const char*);

    sqlite3* m_db = nullptr;
    QHash<QString, sqlite3_stmt*> m_cache;
    bool m_attaching = false;
};
