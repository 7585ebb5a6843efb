/*
 * Applies the tests that block every entry first, then lets images skip the remaining two.
 */
#include "mainwindow/TouchRule.h"

#include "mainwindow/CategoryListRows.h"

bool shouldRecordTouch(const TouchState& state) {
    if (state.shownSinceUnlock < 2 || state.categoryRow == CategoryListRows::Recents ||
        state.firstResponderIsSearchField)
        return false;
    // Placed after the tests above, so an image opened from Recents still records nothing.
    if (state.imageEntry)
        return true;
    return !state.reloadingData && !state.firstResponderIsButton;
}
