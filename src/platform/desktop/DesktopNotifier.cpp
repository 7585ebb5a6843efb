/*
 * Defines the notifier interface's virtual destructor, which has nothing to release.
 */
#include "platform/desktop/DesktopNotifier.h"

DesktopNotifier::~DesktopNotifier() = default;
