/*
 * Forwards the Timer interface to a QTimer member and passes its timeout on as Timer's own signal.
 * The repeating flag is kept as QTimer's single-shot setting, so it is negated both ways.
 */
#include "platform/foundation/SystemTimer.h"

SystemTimer::SystemTimer(QObject* parent) : Timer(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
}

void SystemTimer::start(std::chrono::milliseconds interval, bool repeating) {
    m_timer.setSingleShot(!repeating);
    m_timer.start(interval);
}

void SystemTimer::stop() {
    m_timer.stop();
}

bool SystemTimer::isActive() const {
    return m_timer.isActive();
}

std::chrono::milliseconds SystemTimer::interval() const {
    return m_timer.intervalAsDuration();
}

bool SystemTimer::isRepeating() const {
    return !m_timer.isSingleShot();
}
