#pragma once

#include <QList>
#include <QSize>
#include <QString>

// The widget-free rules of the attachment views and commands.
namespace OLAttachmentRules {

// The image area of a grid item, which a thumbnail is scaled to fit (up or down).
inline constexpr int ThumbnailAreaWidth = 180;
inline constexpr int ThumbnailAreaHeight = 150;
// The grid's item size and section inset.
inline constexpr int GridItemSize = 203;
inline constexpr int GridInset = 10;

// The shown size of a thumbnail of `image` size: the largest that fits the image area,
// rounded down; an empty image keeps the whole area.
QSize fittedThumbnailSize(const QSize& image);

// How many characters of `name` a name field selects when editing begins: the name up to
// the dot of its extension, when it has one and text stands before it; -1 otherwise.
int baseNameSelectionLength(const QString& name);

// The name of the `count`-th pasted item (0 first) of one kind: "Pasted Image.jpg", then
// "Pasted Image 1.jpg" and so on.
QString pastedItemName(const QString& base, int count, const QString& extension);

// The rows a command acts on: the selection, or only the clicked row when one was clicked
// (>= 0) outside the selection. Sorted, without repeats.
QList<int> attachmentSet(const QList<int>& selection, int clickedRow);

// The undo names of adding and removing `count` attachments.
QString addActionName(int count);
QString removeActionName(int count);

} // namespace OLAttachmentRules
