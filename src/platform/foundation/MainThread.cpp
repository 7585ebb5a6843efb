/*
 * Sends work to the application's thread through the event queue of the QCoreApplication instance,
 * or calls it directly on the current thread when there is no instance.
 */
#include "platform/foundation/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace MainThread {

bool isCurrent() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void post(std::function<void()> block) {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
    else
        block();
}

void run(std::function<void()> block) {
    if (!QCoreApplication::instance() || isCurrent())
        block();
    else
        post(std::move(block));
}

} // namespace MainThread
