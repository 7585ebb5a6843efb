/*
 * Keeps one database fixture and one input folder in file-wide pointers that setUp() makes and
 * cleanUp() drops; the readings and file helpers need them in place. run() puts an import on a
 * queue and waits until RecordingDelegate has heard its end. The readings then query the fixture's
 * database and turn its rows into text lines that a test can compare.
 */
#include "support/ImportTestSupport.h"

#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/foundation/OperationQueue.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QThread>

namespace ImportTestSupport {

namespace {
std::unique_ptr<DataModelFixture> g_fixture;
std::unique_ptr<QTemporaryDir> g_files;
} // namespace

void setUp() {
    // Made without the standard labels and modes, so labels() and snapshot() aren't filled with
    // rows that no import wrote.
    g_fixture = std::make_unique<DataModelFixture>(false);
    g_files = std::make_unique<QTemporaryDir>();
}

void cleanUp() {
    // The messenger is shared and outlives the test, so a sink left in place would still be called
    // during the next one.
    MVStatisticsMessenger::sharedMessenger().setSink({});
    g_files.reset();
    g_fixture.reset();
}

DataModelFixture& fixture() {
    return *g_fixture;
}

QString filePath(const QString& name) {
    return g_files->filePath(name);
}

QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = filePath(name);
    QFile file(path);
    // A short write counts as a failure too, and ends the whole test program rather than letting
    // an import read a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test input");
    return path;
}

void RecordingDelegate::importEncounteredError(const Error& e) {
    error = e;
    add(QStringLiteral("error"));
}

void RecordingDelegate::importProgressShouldUseMaximumValue(float maximum) {
    add(QStringLiteral("maximum %1").arg(double(maximum)));
}

void RecordingDelegate::add(const QString& event) {
    events << event;
    // Once set, the flag stays set: a single report off the main thread is enough to make run()
    // return false.
    offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
}

bool run(const std::shared_ptr<ImportOperationBase>& operation, RecordingDelegate& delegate) {
    OperationQueue queue(QStringLiteral("import"));
    // Set before the operation is queued, since it may start on another thread at once and report.
    operation->setDelegate(&delegate);
    queue.addOperation(operation);
    queue.waitUntilAllOperationsAreFinished();
    // An empty queue doesn't mean the reports have arrived: those posted to the main thread need
    // its event loop, which this wait keeps running. Either a completion or an error ends the
    // wait; after 20 seconds without one the run fails.
    if (!QTest::qWaitFor([&] { return delegate.finished(); }, 20000))
        return false;
    // Delivers events still pending after the last report, so that late ones are recorded before
    // the thread check.
    QCoreApplication::processEvents();
    return !delegate.offMainThread;
}

QStringList importedEntries() {
    QStringList lines;
    // The left join keeps entries that have no category; their category name and icon come out
    // empty.
    const SqlRows entries = g_fixture->manager()->rowsFor(
        QStringLiteral("SELECT e.id, e.type, e.name, c.name AS category, c.image AS category_image, e.is_favorite, "
                       "e.image FROM entries e LEFT JOIN categories c ON c.id = e.category_id ORDER BY e.rowid;"));
    for (const SqlRow& entry : entries) {
        QStringList fields;
        const SqlRows rows = g_fixture->manager()->rowsFor(
            QStringLiteral("SELECT t.name, f.value FROM fields f LEFT JOIN types t ON t.id = f.type_id "
                           "WHERE f.entry_id = ? ORDER BY f.idx;"),
            {entry.value(QStringLiteral("id"))});
        for (const SqlRow& field : rows)
            fields << field.value(QStringLiteral("name")).toString() + u'=' +
                          field.value(QStringLiteral("value")).toString();
        // An entry without category or icon and with one field reads: entry 'Mail' in '' () fav 0
        // icon '': User=ann. Further fields follow after "; ".
        lines << QStringLiteral("%1 '%2' in '%3' (%4) fav %5 icon '%6': %7")
                     .arg(entry.value(QStringLiteral("type")).toInt() == DMEntry::EntryTypeNote ? "note" : "entry")
                     .arg(entry.value(QStringLiteral("name")).toString(),
                          entry.value(QStringLiteral("category")).toString(),
                          entry.value(QStringLiteral("category_image")).toString())
                     .arg(entry.value(QStringLiteral("is_favorite")).toInt())
                     .arg(entry.value(QStringLiteral("image")).toString(), fields.join(QStringLiteral("; ")));
    }
    return lines;
}

QStringList labels() {
    QStringList lines;
    // Labels may share a name; the id then settles their order.
    for (const SqlRow& row :
         g_fixture->manager()->rowsFor(QStringLiteral("SELECT name, mode, is_masked FROM types ORDER BY name, id;")))
        lines << QStringLiteral("%1 mode %2 masked %3")
                     .arg(row.value(QStringLiteral("name")).toString())
                     .arg(row.value(QStringLiteral("mode")).toInt())
                     .arg(row.value(QStringLiteral("is_masked")).toInt());
    return lines;
}

QStringList column(const QString& sql) {
    QStringList values;
    for (const SqlRow& row : g_fixture->manager()->rowsFor(sql))
        values << row.first().toString();
    return values;
}

QStringList snapshot() {
    QStringList rows;
    // Each line holds table, column names and values, as in types:id,name=7|User. Sorting by id
    // lets snapshots taken before and after an import be compared line by line.
    for (const char* table : {"categories", "types", "entries", "fields"})
        for (const SqlRow& row :
             g_fixture->manager()->rowsFor(QStringLiteral("SELECT * FROM %1 ORDER BY id;").arg(table)))
            rows << QString::fromLatin1(table) + u':' + QStringList(row.keys()).join(u',') + u'=' +
                        QVariant(row.values()).toStringList().join(u'|');
    return rows;
}

} // namespace ImportTestSupport
