#pragma once

#include <QList>
#include <QRect>

// The stacking of a collection view's item views: from the top, each at full width with its
// own height. The view ends at the bottom of its last item, or keeps the given height when
// it has none.
struct MVCollectionLayout {
    QList<QRect> frames;
    QSize viewSize;

    static MVCollectionLayout stack(int width, int initialHeight, const QList<int>& heights);
};

// The background colour slot of the item at index: the colours are used in turn; -1 when
// there are none.
int collectionBackgroundIndex(int itemIndex, int colorCount);
