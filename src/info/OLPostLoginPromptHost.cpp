#include "OLPostLoginPromptHost.h"

namespace {
OLPostLoginPromptHost* g_host = nullptr;
}

OLPostLoginPromptHost* OLPostLoginPromptHost::shared() {
    return g_host;
}

void OLPostLoginPromptHost::setShared(OLPostLoginPromptHost* host) {
    g_host = host;
}
