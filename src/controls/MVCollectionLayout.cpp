/*
 * Computes the frames of a vertical stack and a repeating colour slot by plain arithmetic, without
 * touching a widget.
 */
#include "controls/MVCollectionLayout.h"

MVCollectionLayout MVCollectionLayout::stack(int width, int initialHeight, const QList<int>& heights) {
    MVCollectionLayout layout;
    layout.viewSize = QSize(width, initialHeight);
    int y = 0;
    // Heights 20 and 30 give tops 0 and 20 and a view height of 50.
    for (int height : heights) {
        layout.frames.append(QRect(0, y, width, height));
        y += height;
        layout.viewSize = QSize(width, y);
    }
    return layout;
}

int collectionBackgroundIndex(int itemIndex, int colorCount) {
    return colorCount > 0 ? itemIndex % colorCount : -1;
}
