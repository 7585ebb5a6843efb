/*
 * Keeps the registered delegate in one atomic pointer; nothing here owns or deletes it.
 */
#include "util/ApplicationDelegate.h"

#include <atomic>

namespace {
std::atomic<ApplicationDelegate*> registered{nullptr};
}

ApplicationDelegate* ApplicationDelegate::shared() {
    return registered.load();
}

void ApplicationDelegate::setShared(ApplicationDelegate* delegate) {
    registered.store(delegate);
}
