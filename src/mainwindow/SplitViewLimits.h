#pragma once

// The limits of the main window's three panes (category list, entry list, detail pane):
// the two lists stay at least 100 points wide, the detail pane at least 250.
class SplitViewLimits {
public:
    static constexpr int MinimumListWidth = 100;
    static constexpr int MinimumDetailWidth = 250;

    // Where a divider may go, given the proposed position.
    static int minimumPosition(int divider, int proposed, int categoryPaneWidth);
    static int maximumPosition(int divider, int proposed, int splitWidth, int detailPaneWidth);
    // Whether a pane takes part in a window resize at its current width.
    static bool shouldAdjustSize(int pane, int width);
    static int minimumWidth(int pane) { return pane == 2 ? MinimumDetailWidth : MinimumListWidth; }
};
