/*
 * Fills buffers from OpenSSL's generator; on failure it zeroes the buffer, logs and answers false,
 * so callers must check the answer.
 */
#include "platform/sealbase/SealbaseRandom.h"

#include "platform/foundation/Logging.h"

#include <openssl/rand.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace {
std::atomic<bool> g_failing = false;
}

bool SealbaseRandom::fill(unsigned char* out, std::size_t size) {
    // Sizes above INT_MAX are refused, because the cast would change them.
    const bool ok = !g_failing.load() && size <= INT_MAX && RAND_bytes(out, static_cast<int>(size)) == 1;
    if (!ok) {
        std::memset(out, 0, size);
        qCWarning(lcSealbase) << "The random number generator failed";
    }
    return ok;
}

void SealbaseRandom::setFailingForTesting(bool failing) {
    g_failing = failing;
}
