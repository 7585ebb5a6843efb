/*
 * Gives a test a complete syncing database: open() builds the database manager, the session
 * manager and the recording session on top of each other, and close() takes them down in reverse.
 * Changes go in through exec(), sync() carries them through the shared folder, and contents()
 * turns the result into text so that two homes can be compared. Failures while setting up or
 * running a statement abort the test run, whereas sync errors are returned to the test.
 */
#pragma once

#include "platform/corekeyloft/MVChangeset.h"
#include "platform/corekeyloft/MVLocalFolderSyncManager.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionEngine.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <memory>

// One Keyloft database in a home of its own (a temporary folder), with its sync bookkeeping,
// its session recording changes and a local-folder transport.
class SyncHome {
public:
    static inline const QString Password = QStringLiteral("home password");

    // Pass `path` to use a database outside the home's own temporary folder. If that file already
    // exists, it is opened as it is and initialData has no effect.
    SyncHome(const QByteArray& key, QString folder, bool initialData = true, QString path = {})
        : m_folder(std::move(folder)) {
        m_path = path.isEmpty() ? m_dir.path() + QStringLiteral("/Keyloft.db") : path;
        // Checked before open(), which creates a missing file and would make each database look
        // like an existing one.
        const bool exists = QFileInfo::exists(m_path);
        open();
        if (!exists) {
            OrlithSchemaManager schema(db.get());
            if (!schema.migrate(OrlithSchemaManager::CurrentSchemaVersion) ||
                (initialData && !schema.installInitialData()))
                qFatal("cannot set up the home database");
        }
        // An empty key leaves the home without storing one.
        if (!key.isEmpty() && !sessionManager->setSyncKey(key))
            qFatal("cannot store the sync key");
    }
    // The members are destroyed after this body, so the database is closed before m_dir removes
    // its folder.
    ~SyncHome() { close(); }

    // Also reopens a home after close(), this time finding the file. Call it only on a closed
    // home: assigning `db` destroys the previous manager, to which the session manager holds a
    // plain pointer.
    void open() {
        db = std::make_unique<SealbaseManager>(m_path);
        db->setKdfIterations(1000);
        const bool ok = QFileInfo::exists(m_path) ? db->openKeyloftDatabaseWithPassword(Password)
                                                  : db->createKeyloftDatabaseWithPassword(Password);
        if (!ok)
            qFatal("cannot open the home database");
        sessionManager = std::make_shared<MVSessionManager>(db.get(), &session);
        if (!sessionManager->openMetaDb(Password))
            qFatal("cannot open the sync data");
        // Recording starts last, once the sync data it works with is open.
        session.setEngine(std::make_shared<MVSyncSessionEngine>(sessionManager));
        session.startSession();
    }
    // Does nothing on a closed home, so a test may close it early and leave the destructor to call
    // it again.
    void close() {
        if (!db)
            return;
        std::promise<void> detached;
        session.deleteAndQueueSessionAndDetach(true, [&](bool, const Error&) { detached.set_value(); });
        // Blocks until the session has detached, so that nothing below is torn down under it; the
        // wait also keeps `detached` alive for the callback that refers to it. No event loop runs
        // meanwhile.
        detached.get_future().wait();
        // The engine shares the session manager, which in turn points to the database, so they are
        // let go in that order.
        session.setEngine(nullptr);
        sessionManager.reset();
        db->reallyCloseDatabase();
        db.reset();
    }

    QString path() const { return m_path; }
    QString folder() const { return m_folder; }

    // One saved change: a statement, then the end of the session.
    void exec(const QString& sql, const QVariantList& params = {}) {
        Error error;
        if (!db->execute(sql, params, &error))
            qFatal("statement failed: %s", qPrintable(error.toString()));
        session.endSession();
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return db->scalar(sql, params); }

    // Each call uses a new transport, so nothing set on one run carries over to the next; `fs`
    // replaces the transport's file access when given. The error is read as soon as
    // startOperation() returns.
    Error sync(int operation = 1, int authority = 0, MVSyncFileSystem* fs = nullptr) {
        MVLocalFolderSyncManager transport;
        transport.setDbManager(db.get());
        transport.setSessionManager(sessionManager);
        transport.setLocalFolderURL(m_folder);
        transport.setSelectedOperation(operation);
        transport.setConflictAuthority(authority);
        if (fs)
            transport.setFileManager(fs);
        transport.startOperation();
        return transport.lastError();
    }
    // The error's text, empty for none (for comparisons in tests).
    QString syncText(int operation = 1, int authority = 0, MVSyncFileSystem* fs = nullptr) {
        const Error error = sync(operation, authority, fs);
        return error ? error.toString() : QString();
    }

    // Every synced row, every column but the local row id, in GUID order.
    QStringList contents() {
        QStringList out;
        // Each row becomes one line such as "table:a|b", with tables and columns in the order of
        // MVSyncTables. Equal data in two homes therefore gives equal lists.
        for (const auto& t : MVSyncTables::tables()) {
            for (const SqlRow& row :
                 db->rowsFor(QStringLiteral("SELECT %1 FROM %2 ORDER BY id;").arg(t.columns.join(u','), t.name))) {
                QStringList cells;
                for (const QString& c : t.columns) {
                    const QVariant v = row.value(c);
                    // Binary values are written as hex, so the bytes 01 FF appear as "01ff" and
                    // differences stay readable in a failed comparison.
                    cells << (v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                                  : v.toString());
                }
                out << t.name + u':' + cells.join(u'|');
            }
        }
        return out;
    }

    std::unique_ptr<SealbaseManager> db;
    std::shared_ptr<MVSessionManager> sessionManager;
    MVSession session;

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_folder;
};
