/*
 * Keeps the one registered prompt host, unowned, and drops the shared chain when a different host
 * is set.
 */
#include "info/OLPostLoginPromptHost.h"

#include "info/OLPostLoginPromptChain.h"

namespace {
OLPostLoginPromptHost* g_host = nullptr;
}

OLPostLoginPromptHost* OLPostLoginPromptHost::shared() {
    return g_host;
}

void OLPostLoginPromptHost::setShared(OLPostLoginPromptHost* host) {
    // The chain holds a reference to the old host, so it goes first.
    if (host != g_host)
        OLPostLoginPromptChain::resetShared();
    g_host = host;
}
