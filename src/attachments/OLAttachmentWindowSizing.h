#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where an attachment window goes and how large it is: a content taller than the visible
// screen area less a margin is scaled down, keeping its aspect, to fit both its height and
// width; a content that fits in height keeps its size. The window's top-left corner sits
// `originOffset` right of and below the visible area's top-left corner.
namespace OLAttachmentWindowSizing {

inline constexpr int ScreenMargin = 40;

QSize contentSize(QSize content, QSize visibleArea);
// The whole window frame for a content, padding and title-bar height.
QRect windowFrame(QSize content, QSize padding, int titleBarHeight, QRect visibleArea, int originOffset);

} // namespace OLAttachmentWindowSizing
