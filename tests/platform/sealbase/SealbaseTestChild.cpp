/*
 * Runs inside a second process that the database tests start and kill. It opens the given
 * database, works up to a chosen point, reports one word on standard output, and then writes on or
 * waits until it is killed. Exit codes 2 to 5 mark runs that ended without the kill.
 */
#include "SealbaseTestChild.h"

#include "platform/sealbase/SealbaseManager.h"

#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {
void report(const char* word) {
    std::printf("%s\n", word);
    // Output into a pipe is buffered; unflushed, the word would not reach the parent in time.
    std::fflush(stdout);
}

[[noreturn]] void waitToBeKilled() {
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

int longTransaction(SealbaseManager& db) {
    db.execute(QStringLiteral("PRAGMA cache_size = 8;")); // spill changed pages into the file early
    if (!db.beginTransaction())
        return 3;
    const QByteArray filler(1000, 'q');
    // There is no commit: the loop goes on inserting after "ready" until the kill or an error.
    for (int i = 0;; ++i) {
        if (!db.execute(QStringLiteral("INSERT INTO entries (name, body) VALUES (?, ?)"),
                        {QStringLiteral("uncommitted-%1").arg(i), filler}))
            return 4;
        if (i == 3000)
            report("ready");
    }
}

int halfRekey(SealbaseManager& db) {
    db.setKdfIterations(1000);
    db.setRekeyProgressHandler([](int copied, int total) {
        // The finished copy is excluded, so "half" is never printed once everything is copied.
        if (copied * 2 >= total && copied < total) {
            report("half");
            waitToBeKilled();
        }
    });
    db.rekeyDatabaseWithPassword(QString::fromLatin1(SealbaseTestChild::NewPassword));
    report("finished");
    return 5;
}
} // namespace

int SealbaseTestChild::run(int argc, char** argv) {
    // The arguments are the flag, role, path and password, after the program name.
    if (argc < 5)
        return 2;
    SealbaseManager db(QString::fromLocal8Bit(argv[3]));
    if (!db.openKeyloftDatabaseWithPassword(QString::fromLocal8Bit(argv[4])))
        return 2;
    if (std::strcmp(argv[2], LongTransaction) == 0)
        return longTransaction(db);
    if (std::strcmp(argv[2], HalfRekey) == 0)
        return halfRekey(db);
    return 2;
}
