#pragma once

// Whether showing an entry records that the user looked at it (which feeds Recents).
// The counter of shows starts at 0 and goes back to 0 at every lock, so the first two
// entries shown after the window is made or unlocked record nothing (choosing Favorites
// adds 2 to it).
struct TouchState {
    bool reloadingData = false;
    int shownSinceUnlock = 0; // the controller's ignoreTouchedAt counter
    int categoryRow = -1;
    bool firstResponderIsButton = false;
    bool firstResponderIsSearchField = false;
    bool imageEntry = false; // images skip the reload and button tests
};

bool shouldRecordTouch(const TouchState& state);
