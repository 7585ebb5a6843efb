/*
 * Builds entries to export, runs an export operation on a queue until its delegate has finished,
 * and reads the resulting archive back into memory. The delegate notes its events and whether one
 * arrived off the main thread, which the queue helper checks at the end. Two scope objects change
 * state of the whole process, the statistics sink and the file size limit, and undo this when
 * destroyed.
 */
#include "ExportTestSupport.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/foundation/OperationQueue.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QThread>

#include <csignal>

#include <sys/resource.h>
#include <unzip.h>

void RecordingDelegate::add(const QString& event) {
    events << event;
    // Once set the flag stays set, so a single event on another thread is enough.
    offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
}

DMEntryPtr addEntry(const QString& name, const QString& category, const FieldList& fields, bool favorite, int type) {
    auto entry = DMEntryPtr::create(type);
    entry->setName(name);
    if (!category.isEmpty())
        entry->setCategory(DMCategory::categoryWithName(category));
    entry->setFavorite(favorite);
    for (const auto& [label, value] : fields) {
        auto field = label.isEmpty() ? DMFieldPtr::create() : DMFieldPtr::create(DMType::typeWithName(label));
        field->setValue(value);
        entry->addFieldObject(field);
    }
    entry->setDirty(true); // saved even when it holds nothing
    entry->save();
    return entry;
}

void runQueued(const std::shared_ptr<OLExportOperation>& operation, RecordingDelegate& delegate) {
    OperationQueue queue(QStringLiteral("export"));
    operation->setDelegate(&delegate);
    queue.addOperation(operation);
    queue.waitUntilAllOperationsAreFinished();
    // The operation may be done before its delegate calls have reached the main thread, so events
    // are processed until they arrive, for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(delegate.finished(), 20000);
    QCoreApplication::processEvents();
    QVERIFY(!delegate.offMainThread);
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test input");
}

StatisticsCollector::StatisticsCollector() {
    // The sink captures this object, so the destructor must clear it.
    MVStatisticsMessenger::sharedMessenger().setSink(
        [this](const QString& name, int type) { names << QStringLiteral("%1/%2").arg(name).arg(type); });
}

StatisticsCollector::~StatisticsCollector() {
    MVStatisticsMessenger::sharedMessenger().setSink({});
}

FileSizeLimit::FileSizeLimit(qint64 bytes) {
    // A write beyond the limit must fail, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_previous = qint64(limit.rlim_cur);
    // Only the soft limit is lowered. The hard limit stays, which allows the destructor to raise
    // it again.
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_previous);
    setrlimit(RLIMIT_FSIZE, &limit);
}

QMap<QString, QByteArray> readArchive(const QString& path) {
    QMap<QString, QByteArray> entries;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    // An archive that cannot be opened gives an empty map; an entry that cannot be opened ends the
    // loop, keeping those already read.
    if (!zip)
        return entries;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK)
            break;
        QByteArray content(qsizetype(info.uncompressed_size), '\0');
        const int read = unzReadCurrentFile(zip, content.data(), unsigned(content.size()));
        unzCloseCurrentFile(zip);
        // A short read or a negative error code differs from the expected size and is marked.
        entries.insert(QString::fromUtf8(name), read == content.size() ? content : QByteArray("<unreadable>"));
    }
    unzClose(zip);
    return entries;
}
