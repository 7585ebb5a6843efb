// Prints the system clock's plain reading and the idle clock's last activity, in milliseconds,
// for a test that runs it with a boot clock set ahead of the monotonic one.
#include "platform/desktop/IdleClock.h"
#include "platform/foundation/SteadyClock.h"

#include <cstdio>

int main() {
    const IdleClock idle(SteadyClock::instance());
    std::printf("%lld %lld\n", static_cast<long long>(SteadyClock::instance().now().count()),
                static_cast<long long>(idle.lastActivity().count()));
    return 0;
}
