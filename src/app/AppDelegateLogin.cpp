/*
 * Passes lock changes on, stores the statistics choice, and marks the application as terminating
 * before the services quit it.
 */
#include "app/AppDelegate.h"

#include "util/OLPreferenceKeys.h"
#include "platform/foundation/UserDefaults.h"

void AppDelegate::setIsLocked(bool locked) {
    setLocked(locked);
}

void AppDelegate::enableStatistics() {
    UserDefaults::standard().setBool(OLAnonymousStatisticsPreference, true);
}

void AppDelegate::terminate() {
    m_terminating = true;
    m_services->terminate();
}
