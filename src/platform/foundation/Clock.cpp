#include "platform/foundation/Clock.h"

#include "platform/foundation/SteadyClock.h"
#include "platform/foundation/Timer.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace {
std::atomic<Clock*> g_shared{nullptr};
} // namespace

Clock::~Clock() = default;

std::shared_ptr<Clock::SingleShot> Clock::singleShot(qint64 delayMs, QObject* context, std::function<void()> action) {
    auto handle = std::make_shared<SingleShot>();
    if (!context)
        return handle;
    const qint64 dueMs = monotonicMs() + std::max<qint64>(delayMs, 0);
    // The timer is made on the context's thread and owned by the context, so it goes with it.
    // Time spent before it is armed there counts towards the delay.
    auto arm = [this, handle, dueMs, context, action = std::move(action)](bool queued) {
        const qint64 leftMs = std::max<qint64>(dueMs - monotonicMs(), 0);
        if (queued && leftMs == 0) { // already due, and already later than the caller
            if (!handle->isCancelled())
                action();
            return;
        }
        Timer* timer = createTimer().release();
        timer->setParent(context);
        QObject::connect(timer, &Timer::timeout, context, [timer, handle, action] {
            timer->deleteLater();
            if (!handle->isCancelled())
                action();
        });
        timer->start(std::chrono::milliseconds(leftMs), false);
    };
    if (QThread::currentThread() == context->thread())
        arm(false);
    else
        QMetaObject::invokeMethod(
            context, [arm = std::move(arm)] { arm(true); }, Qt::QueuedConnection);
    return handle;
}

Clock& Clock::system() {
    return SteadyClock::instance();
}

Clock& Clock::shared() {
    Clock* clock = g_shared.load();
    return clock ? *clock : system();
}

void Clock::setShared(Clock* clock) {
    g_shared.store(clock);
}
