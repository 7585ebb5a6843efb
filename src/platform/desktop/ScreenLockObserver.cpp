#include "ScreenLockObserver.h"

ScreenLockObserver::~ScreenLockObserver() = default;
