/*
 * Holds the registered session in an atomic pointer and never deletes it.
 */
#include "platform/datamodel/DMSession.h"

#include <atomic>

namespace {
std::atomic<DMSession*> g_session{nullptr};
}

DMSession* DMSession::current() {
    return g_session.load();
}

void DMSession::setCurrent(DMSession* session) {
    g_session.store(session);
}
