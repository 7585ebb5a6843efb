/*
 * Defines the virtual destructor that lets clocks be deleted through this base.
 */
#include "MonotonicClock.h"

MonotonicClock::~MonotonicClock() = default;
