#pragma once

#include "support/DataModelFixture.h"
#include "import/ImportOperationBase.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// What the import tests share: a new temporary database and folder per test, a delegate that
// records what it hears, and readings of what an import wrote.
namespace ImportTestSupport {

// A fresh database and input folder; torn down by cleanUp().
void setUp();
void cleanUp();
DataModelFixture& fixture();

// The path of a file of that name in the test's folder.
QString filePath(const QString& name);
// Writes `bytes` to a file of that name in the test's folder and returns its path.
QString writeFile(const QString& name, const QByteArray& bytes);

class RecordingDelegate : public ImportOperationDelegate {
public:
    static constexpr int AllMethods = ImportStarted | ImportIncrementedBy | ImportProgressShouldUseMaximumValue;
    explicit RecordingDelegate(int methods = AllMethods) : m_methods(methods) {}

    void importEncounteredError(const Error& e) override;
    void importCompleted() override { add(QStringLiteral("completed")); }
    void importStarted() override { add(QStringLiteral("started")); }
    void importIncrementedBy(int steps) override { add(QStringLiteral("step %1").arg(steps)); }
    void importProgressShouldUseMaximumValue(float maximum) override;
    int implementedOptionalMethods() const override { return m_methods; }

    bool finished() const { return events.contains(QStringLiteral("completed")) || error; }
    QStringList events;
    Error error;
    bool offMainThread = false;

private:
    void add(const QString& event);
    int m_methods;
};

// Runs the operation on a queue's thread, as the main window does, and waits for its last
// report; false when a report came off the main thread or never came.
[[nodiscard]] bool run(const std::shared_ptr<ImportOperationBase>& operation, RecordingDelegate& delegate);

// Every imported record, one line each: kind, name, category and its icon, favourite, icon,
// then the fields in order as label=value (an unlabelled field as =value).
QStringList importedEntries();
// Every label as "name mode m masked 0|1", by name.
QStringList labels();
// The first column of every row of a query.
QStringList column(const QString& sql);
// Every row of the tables an import writes.
QStringList snapshot();

} // namespace ImportTestSupport
