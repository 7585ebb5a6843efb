/*
 * Checks that ModelObserver saves and reports changes to the records it watches and leaves other
 * records alone. Each test gets a fresh MainWindowFixture, makes records through it, hands them to
 * one or two observers and then changes them through their setters. The outcome is read from three
 * sides: signals caught by QSignalSpy, the row in the entries table, and the record's own dirty
 * and watched flags. Spies are set up before the change they are to count.
 */
#include "platform/datamodel/DMSql.h"
#include "MainWindowFixture.h"
#include "MainWindowTests.h"
#include "mainwindow/ModelObserver.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// Reads the database row, not the record, so a rename made only in memory still shows the old name
// here. A missing row gives a null string.
QString storedName(const DMEntryPtr& entry) {
    const SqlRows rows = DMSql::rows(QStringLiteral("SELECT name FROM entries WHERE id = ?;"), {entry->key()});
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("name")).toString();
}
} // namespace

class ObserverTests : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MainWindowFixture> db;

private slots:
    void init() { db = std::make_unique<MainWindowFixture>(); }
    void cleanup() { db.reset(); }

    // A record two lists hold stays watched until both let it go; then it is neither
    // saved nor reported.
    void sharedRecordIsWatchedUntilTheLastObserverLetsGo() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        const auto entry = MainWindowFixture::makeEntry(QStringLiteral("a"), work);
        entry->setEndSessionWhenSaving(false);
        ModelObserver first;
        ModelObserver second;
        first.observe(entry);
        second.observe(entry);
        second.observe(entry); // once only
        QSignalSpy firstRenames(&first, &ModelObserver::entryRenamed);
        QSignalSpy secondRenames(&second, &ModelObserver::entryRenamed);

        // first lets go while second still holds the entry: the rename to b must reach second
        // alone and still be written at once, which leaves the entry clean.
        first.ignore(entry.data());
        entry->setName(QStringLiteral("b"));
        QCOMPARE(firstRenames.count(), 0);
        QCOMPARE(secondRenames.count(), 1);
        QCOMPARE(secondRenames.first().first().value<DMEntryPtr>(), entry);
        QCOMPARE(storedName(entry), QStringLiteral("b"));
        QVERIFY(!entry->isDirty());

        // With no observer left, the rename to c stays in memory: the row keeps b, the spy keeps
        // its count of 1 and the entry remains dirty.
        second.ignoreAll();
        QVERIFY(!entry->isWatched());
        entry->setName(QStringLiteral("c"));
        QCOMPARE(secondRenames.count(), 1);
        QCOMPARE(storedName(entry), QStringLiteral("b"));
        QVERIFY(entry->isDirty());
    }

    // Only watched records report, each as what it is; a record freed while watched is
    // let go without harm.
    void reportsComeFromWatchedRecordsOnly() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        const auto watchedEntry = MainWindowFixture::makeEntry(QStringLiteral("a"), work);
        const auto other = MainWindowFixture::makeEntry(QStringLiteral("b"), work);
        auto freed = MainWindowFixture::makeEntry(QStringLiteral("c"), work);
        ModelObserver observer;
        observer.observe(watchedEntry);
        observer.observe(work);
        observer.observe(freed);
        QSignalSpy favorites(&observer, &ModelObserver::favoriteChanged);
        QSignalSpy entryRenames(&observer, &ModelObserver::entryRenamed);
        QSignalSpy categoryRenames(&observer, &ModelObserver::categoryRenamed);

        other->setFavorite(true);
        other->setName(QStringLiteral("b2"));
        QCOMPARE(favorites.count(), 0);
        QCOMPARE(entryRenames.count(), 0);
        QVERIFY(other->isDirty()); // not ours to save

        watchedEntry->setFavorite(true);
        QCOMPARE(favorites.count(), 1);
        QCOMPARE(favorites.first().at(1).toBool(), true);
        work->setName(QStringLiteral("Office"));
        QCOMPARE(categoryRenames.count(), 1);
        QCOMPARE(categoryRenames.first().first().value<DMCategoryPtr>(), work);
        QCOMPARE(entryRenames.count(), 0);

        // Dropping the test's pointer does not shorten the list: watchedEntry, work and freed
        // still count as 3 until ignoreAll() empties it.
        freed.reset();
        QCOMPARE(observer.observedCount(), 3);
        observer.ignoreAll();
        QCOMPARE(observer.observedCount(), 0);
        QVERIFY(!watchedEntry->isWatched());
    }
};

QObject* createObserverTests() {
    return new ObserverTests;
}

#include "tst_observer.moc"
