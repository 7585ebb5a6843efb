/*
 * Reads std::chrono::steady_clock in whole milliseconds and makes a new SystemTimer for each
 * createTimer() call.
 */
#include "SteadyClock.h"

#include "SystemTimer.h"

std::chrono::milliseconds SteadyClock::now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

std::unique_ptr<Timer> SteadyClock::createTimer() {
    return std::make_unique<SystemTimer>();
}

SteadyClock& SteadyClock::instance() {
    // Built on the first call, once even if threads race.
    static SteadyClock clock;
    return clock;
}
