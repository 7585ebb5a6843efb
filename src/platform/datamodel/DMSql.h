#pragma once

#include "platform/sealbase/SealbaseManager.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// Statement helpers of the records: each runs on the records' database and raises a
// DataModelException when the database refuses.
class DMSql {
public:
    // The database the records use: the one set by setDatabase, else the shared manager.
    static SealbaseManager* database();
    static void setDatabase(SealbaseManager* manager);

    static void exec(const QString& sql, const QVariantList& params = {});
    static SqlRows rows(const QString& sql, const QVariantList& params = {});
    // The rows of rows(), handed to `handler` as they are read (see SealbaseManager::forEachRow).
    static void forEachRow(const QString& sql, const QVariantList& params, const SqlRowHandler& handler);
    static QVariant scalar(const QString& sql, const QVariantList& params = {});
    static qint64 count(const QString& sql, const QVariantList& params = {});

    // "abc" -> "%abc%" with %, _ and the escape character itself escaped; pair with
    // "LIKE ? ESCAPE '\'".
    static QString containsPattern(const QString& text);

    // A new record key: 32 lower-case hexadecimal digits of 16 bytes, the first six the
    // time in milliseconds (keys made later sort after), the other ten random.
    static QString newKey();

private:
    [[noreturn]] static void raise(const QString& what, const Error& error);
};

// Runs a group of writes atomically: opens a transaction unless the caller already holds
// one, commits on commit(), rolls back when left without commit (an exception on the way).
class DMTransaction {
public:
    DMTransaction();
    ~DMTransaction();
    void commit();

    DMTransaction(const DMTransaction&) = delete;
    DMTransaction& operator=(const DMTransaction&) = delete;

private:
    bool m_own = false;
    bool m_done = false;
};
