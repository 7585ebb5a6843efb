/*
 * Holds one process-wide delegate pointer, null until set; replacing it deletes nothing.
 */
#include "preferences/OLPreferencesDelegate.h"

namespace {
OLPreferencesDelegate* g_delegate = nullptr;
}

OLPreferencesDelegate* OLPreferencesDelegate::shared() {
    return g_delegate;
}

void OLPreferencesDelegate::setShared(OLPreferencesDelegate* delegate) {
    g_delegate = delegate;
}
