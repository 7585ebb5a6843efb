/*
 * Defines the observer interface's virtual destructor, which has nothing to release.
 */
#include "platform/desktop/ScreenLockObserver.h"

ScreenLockObserver::~ScreenLockObserver() = default;
