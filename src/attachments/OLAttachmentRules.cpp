/*
 * Works out thumbnail sizes, file names, row sets and undo names from the arguments alone, keeping
 * no state between calls.
 */
#include "attachments/OLAttachmentRules.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace OLAttachmentRules {

QSize fittedThumbnailSize(const QSize& image) {
    if (image.width() <= 0 || image.height() <= 0)
        return {ThumbnailAreaWidth, ThumbnailAreaHeight};
    // The smaller ratio wins, so neither side leaves the area: a 360 x 200 image has ratios 0.5
    // and 0.75 and becomes 180 x 100.
    const double scale =
        std::min(double(ThumbnailAreaWidth) / image.width(), double(ThumbnailAreaHeight) / image.height());
    return {int(std::floor(image.width() * scale)), int(std::floor(image.height() * scale))};
}

int baseNameSelectionLength(const QString& name) {
    // The extension is what follows the last dot; a leading dot alone is a hidden name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "photo.jpg" gives 5; ".profile" (dot at 0), "notes." (nothing after the dot) and a name
    // without a dot give -1.
    if (dot <= 0 || dot == name.size() - 1)
        return -1;
    return int(dot);
}

QString pastedItemName(const QString& base, int count, const QString& extension) {
    const QString stem = count == 0 ? base : QStringLiteral("%1 %2").arg(base).arg(count);
    return stem + QLatin1Char('.') + extension;
}

QList<int> attachmentSet(const QList<int>& selection, int clickedRow) {
    // With {4, 2} selected, a click on 2 gives {2, 4} and a click on 7 gives {7}; a negative row
    // leaves the selection in charge.
    QList<int> rows = clickedRow >= 0 && !selection.contains(clickedRow) ? QList<int>{clickedRow} : selection;
    std::sort(rows.begin(), rows.end());
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QString addActionName(int count) {
    return count == 1 ? QCoreApplication::translate("OLEntryViewController", "Add Image")
                      : QCoreApplication::translate("OLEntryViewController", "Add Images");
}

QString removeActionName(int count) {
    return count == 1 ? QCoreApplication::translate("OLEntryViewController", "Remove Image")
                      : QCoreApplication::translate("OLEntryViewController", "Remove Images");
}

} // namespace OLAttachmentRules
