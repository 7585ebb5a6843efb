/*
 * Carries one unit of work from start to end. start() runs main() unless the operation was
 * cancelled, turns an exception into a call of mainFailed(), and closes with finish(), which hands
 * the completion block to the main thread. The mutex guards the name and the block, while the
 * state flags are atomics read without it.
 */
#include "platform/foundation/OperationQueue.h"

#include "platform/foundation/Logging.h"
#include "platform/foundation/MainThread.h"

#include <exception>

QString Operation::name() const {
    std::lock_guard lock(m_mutex);
    return m_name;
}

void Operation::setName(const QString& name) {
    std::lock_guard lock(m_mutex);
    m_name = name;
}

void Operation::setCompletionBlock(std::function<void()> block) {
    std::lock_guard lock(m_mutex);
    m_completion = std::move(block);
}

void Operation::start() {
    if (!m_cancelled) {
        m_executing = true;
        QString failure;
        try {
            main();
        } catch (const std::exception& exception) {
            failure = QString::fromUtf8(exception.what());
        } catch (...) {
            failure = QStringLiteral("An unknown exception ended the operation.");
        }
        // An exception with an empty text still gives a non-null string, so it counts as a failure
        // too.
        if (!failure.isNull()) {
            try {
                mainFailed(failure);
            } catch (...) {
                qCWarning(lcFoundation).noquote() << "Operation" << name() << "failed:" << failure;
            }
        }
        m_executing = false;
    }
    finish();
}

void Operation::mainFailed(const QString& reason) {
    qCWarning(lcFoundation).noquote() << "Operation" << name() << "failed:" << reason;
}

void Operation::finish() {
    std::function<void()> completion;
    {
        std::lock_guard lock(m_mutex);
        completion.swap(m_completion); // runs once, and its captures go with it
    }
    // Set before the post, so the completion block already sees isFinished() as true.
    m_finished = true;
    if (completion)
        MainThread::post(std::move(completion));
}

BlockOperation::BlockOperation(std::function<void(Operation&)> block, const QString& name) : m_block(std::move(block)) {
    setName(name);
}

void BlockOperation::main() {
    if (m_block)
        m_block(*this);
}
