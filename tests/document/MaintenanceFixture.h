#pragma once

#include "support/LoginFixture.h"

#include "platform/sealbase/SealbaseManager.h"

#include <QFile>
#include <QtTest>

// An unlocked document over a database with the sample data, and helpers to look at the
// database file from outside.
struct MaintenanceFixture : LoginFixture {
    // The sample data plus an attachment large enough to fill the last pages of the file.
    void makeSampleDatabase() {
        SealbaseManager maker(databasePath());
        maker.setKdfIterations(FastIterations);
        QVERIFY(maker.createKeyloftDatabaseWithPassword(Password));
        OrlithSchemaManager schema(&maker);
        QVERIFY(schema.migrate(OrlithSchemaManager::CurrentSchemaVersion));
        QVERIFY(schema.installInitialData());
        schema.setInitialDataSQL(OrlithSchemaManager::bundledSampleDataSQL());
        QVERIFY(schema.installSampleData());
        const QString entry = maker.scalar(QStringLiteral("SELECT id FROM entries LIMIT 1;")).toString();
        QVERIFY(maker.execute(QStringLiteral("INSERT INTO attachments (id, entry_id, name, data) VALUES (?, ?, ?, ?);"),
                              {QStringLiteral("a1"), entry, QStringLiteral("scan.png"), QByteArray(64 * 1024, 'x')}));
        maker.reallyCloseDatabase();
    }

    // Flips one byte in the last page of the file: that page then fails its check.
    static void damageLastPage(const QString& path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 at = file.size() - 2000;
        QVERIFY(file.seek(at));
        char byte = 0;
        QVERIFY(file.getChar(&byte));
        QVERIFY(file.seek(at));
        QVERIFY(file.putChar(char(byte ^ 0x5a)));
    }

    // Whether `password` opens the database file, on a connection of its own.
    bool opensWith(const QString& password) const {
        SealbaseManager probe(databasePath());
        const bool opened = probe.openKeyloftDatabaseWithPassword(password);
        probe.reallyCloseDatabase();
        return opened;
    }

    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The document with its database open, as after an unlock.
    void unlock() {
        openDocument();
        QVERIFY(document->sealbaseManager()->openKeyloftDatabaseWithPassword(Password));
        app.locked = false;
    }
};
