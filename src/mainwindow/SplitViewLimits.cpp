/*
 * Computes how far the two dividers of a three-pane split may move and which panes may be resized,
 * so that dragging leaves each pane its minimum width.
 */
#include "mainwindow/SplitViewLimits.h"

int SplitViewLimits::minimumPosition(int divider, int proposed, int categoryPaneWidth) {
    switch (divider) {
    case 0:
        return MinimumListWidth;
    case 1:
        return categoryPaneWidth + MinimumListWidth;
    default:
        return proposed;
    }
}

int SplitViewLimits::maximumPosition(int divider, int proposed, int splitWidth, int detailPaneWidth) {
    (void)proposed;
    // Divider 0 must leave room for the middle pane's minimum as well as the current detail pane.
    if (divider == 0)
        return splitWidth - detailPaneWidth - MinimumListWidth;
    return splitWidth - MinimumDetailWidth;
}

bool SplitViewLimits::shouldAdjustSize(int pane, int width) {
    switch (pane) {
    case 0:
    case 1:
        // A pane exactly at its minimum is not adjusted.
        return width > MinimumListWidth;
    case 2:
        return width > MinimumDetailWidth;
    default:
        return true;
    }
}
