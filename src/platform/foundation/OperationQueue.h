#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class OperationQueue;

// A unit of background work with a name and a cancel flag. The completion block runs on
// the main thread after main() has returned (or at once when the operation was cancelled
// before it started; a cancelled operation never runs main()).
class Operation {
public:
    Operation() = default;
    virtual ~Operation() = default;

    QString name() const;
    void setName(const QString& name);

    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    bool isExecuting() const { return m_executing; }
    bool isFinished() const { return m_finished; }

    void setCompletionBlock(std::function<void()> block);

protected:
    virtual void main() = 0;
    // Called on the operation's thread when main() ends with an exception, with its text; the
    // operation then finishes as usual and the process goes on. Operations report it as their
    // error; by default it is logged.
    virtual void mainFailed(const QString& reason);

private:
    friend class OperationQueue;
    void start();
    void finish();

    mutable std::mutex m_mutex;
    std::atomic<bool> m_enqueued{false}; // an operation runs on one queue, once
    QString m_name;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_executing{false};
    std::atomic<bool> m_finished{false};
    std::function<void()> m_completion;
};

// An operation made of a block; the block receives the operation to poll isCancelled().
class BlockOperation : public Operation {
public:
    explicit BlockOperation(std::function<void(Operation&)> block, const QString& name = QString());

protected:
    void main() override;

private:
    std::function<void(Operation&)> m_block;
};

// Runs operations on worker threads, at most maxConcurrentOperationCount at a time
// (1 makes it serial, in the order added; 0 or less uses as many as the machine has
// cores). operationCountChanged is emitted on the main thread.
class OperationQueue : public QObject {
    Q_OBJECT
public:
    explicit OperationQueue(const QString& name = QString(), int maxConcurrentOperationCount = 1,
                            QObject* parent = nullptr);
    ~OperationQueue() override; // cancels what has not started and waits for the rest

    QString name() const { return m_name; }
    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);

    void addOperation(std::shared_ptr<Operation> operation);
    std::shared_ptr<Operation> addOperation(std::function<void(Operation&)> block, const QString& name = QString());

    QList<std::shared_ptr<Operation>> operations() const; // queued and running
    int operationCount() const;

    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();

signals:
    void operationCountChanged(int count);

private:
    void startReadyLocked();
    void operationFinished(const std::shared_ptr<Operation>& operation);
    void announceCount();

    struct Private;
    std::unique_ptr<Private> d;
    QString m_name;
};
