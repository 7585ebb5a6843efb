/*
 * Defines the destructor out of line, in this one place.
 */
#include "Clock.h"

Clock::~Clock() = default;
