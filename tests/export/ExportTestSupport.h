#pragma once

#include "support/TestFiles.h"
#include "platform/datamodel/DMEntry.h"
#include "support/DataModelFixture.h"
#include "export/ExportOperationDelegate.h"
#include "export/OLExportOperation.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Remembers what an export told it, in order: "started", "completed", "failed <name>".
class RecordingDelegate : public ExportOperationDelegate {
public:
    void exportStarted() override { add(QStringLiteral("started")); }
    void exportCompleted() override { add(QStringLiteral("completed")); }
    void exportFailed(const ExportException& exception) override {
        reason = exception.reason();
        add(QStringLiteral("failed ") + exception.name());
    }
    bool finished() const {
        return !events.isEmpty() && (events.last() == u"completed" || events.last().startsWith(u"failed"));
    }

    QStringList events;
    QString reason;
    bool offMainThread = false;

private:
    void add(const QString& event);
};

// A database of its own and a folder for the files of one test.
struct ExportFixture {
    ExportFixture() : database(false) {}
    DataModelFixture database;
    QTemporaryDir files;
    QString path(const QString& name) const { return files.filePath(name); }
};

using FieldList = QList<QPair<QString, QString>>; // label, value; an empty label: no label

// A saved entry of `type` with the fields in order; an empty `category` means none.
DMEntryPtr addEntry(const QString& name, const QString& category, const FieldList& fields, bool favorite = false,
                    int type = DMEntry::EntryTypeEntry);

// Runs the operation on a queue's thread, as the main window does, and waits for its last
// report, which must arrive on the main thread.
void runQueued(const std::shared_ptr<OLExportOperation>& operation, RecordingDelegate& delegate);

using TestFiles::readAll;
void writeAll(const QString& path, const QByteArray& bytes);
// The statistics names posted while the collector lives.
class StatisticsCollector {
public:
    StatisticsCollector();
    ~StatisticsCollector();
    QStringList names;
};

// Lowers the largest file this process may write, for the life of the object, so that a
// write beyond `bytes` fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();

private:
    qint64 m_previous = -1;
};

// The entries of a zip archive, name to content (folders end with "/" and hold nothing).
QMap<QString, QByteArray> readArchive(const QString& path);
