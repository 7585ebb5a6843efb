/*
 * Defines Timer's virtual destructor out of line; it does nothing extra.
 */
#include "platform/foundation/Timer.h"

Timer::~Timer() = default;
