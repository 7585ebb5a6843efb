// What the database leaves in the process's memory once it is closed: a record's text has gone
// through SQLite's page cache and statement buffers, and none of it may stay behind in freed
// heap (the lock closes the database; a later core or memory read must not find it).
#include "support/TestMain.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Places where a copy of `needle` (a UTF-8 text) lies in the process's anonymous memory, the
// main thread's stack left out (the needle itself lives there).
int copiesInMemory(const char* needle, std::size_t length) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    const int memory = ::open("/proc/self/mem", O_RDONLY);
    if (memory < 0)
        return -1;
    int copies = 0;
    static char chunk[1 << 20];
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 5 || !parts.at(1).startsWith('r'))
            continue;
        const QByteArray name = parts.size() > 5 ? parts.at(5) : QByteArray();
        if (!name.isEmpty() && name != "[heap]")
            continue; // files, the stack, the kernel's pages
        const QList<QByteArray> range = parts.at(0).split('-');
        quint64 from = range.at(0).toULongLong(nullptr, 16);
        const quint64 to = range.at(1).toULongLong(nullptr, 16);
        if (reinterpret_cast<quint64>(chunk) >= from && reinterpret_cast<quint64>(chunk) < to)
            continue;
        for (; from < to; from += sizeof chunk - length) {
            const std::size_t want = std::min<quint64>(sizeof chunk, to - from);
            const ssize_t got = ::pread(memory, chunk, want, static_cast<off_t>(from));
            if (got <= 0)
                break;
            for (const char* at = chunk; (at = static_cast<const char*>(
                                              memmem(at, std::size_t(got) - std::size_t(at - chunk), needle, length)));
                 ++at)
                ++copies;
            if (std::size_t(got) < want || from + want >= to)
                break;
        }
    }
    ::close(memory);
    return copies;
}
} // namespace

class TestSealbaseMemory : public QObject {
    Q_OBJECT
private slots:
    void closedDatabaseLeavesNoRecordTextInMemory() {
        QTemporaryDir dir;
        // Built on the stack, so that the only copies in the heap are the database's own.
        char needle[24];
        std::memcpy(needle, "Qx7!Zebra-Quartz-", 17);
        for (int i = 0; i < 6; ++i)
            needle[17 + i] = char('0' + (i * 7 + 3) % 10);
        needle[23] = 0;
        const std::size_t length = std::strlen(needle);
        {
            SealbaseManager db(dir.filePath(QStringLiteral("memory.db")));
            QVERIFY(db.createKeyloftDatabaseWithPassword(QStringLiteral("memory password")));
            QVERIFY(db.execute(QStringLiteral("CREATE TABLE secrets (value TEXT);")));
            for (int row = 0; row < 50; ++row)
                QVERIFY(db.execute(QStringLiteral("INSERT INTO secrets (value) VALUES (?);"),
                                   {QString::fromLatin1(needle, qsizetype(length))}));
            QCOMPARE(db.rowsFor(QStringLiteral("SELECT value FROM secrets;")).size(), 50);
            QVERIFY(copiesInMemory(needle, length) > 0); // the scan finds what is there
            db.reallyCloseDatabase();
        }
        QCOMPARE(copiesInMemory(needle, length), 0);
    }
};

KEYLOFT_TEST_GUILESS_MAIN(TestSealbaseMemory)
#include "tst_sealbasememory.moc"
