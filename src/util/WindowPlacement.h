#pragma once

#include <QRect>

class QWidget;

// Where auxiliary windows open: at a size that shows their content, centred on the main
// window and inside the screen.
namespace WindowPlacement {
// The frame of a window of `window`'s size centred on `main`: x from the halves of both widths
// (each rounded down), y centred on the height, which with `constrainHeight` is at most 7/8 of
// the main window's. A frame not wholly inside `screen` gets one edge corrected, the first that
// applies of: bottom, top, left, right.
QRect centredFrame(const QRect& main, const QRect& window, const QRect& screen, bool constrainHeight);
// Grows the window to the size its content asks for, within the available screen.
void sizeToContent(QWidget* window);
// Sizes the window to its content and centres it on `main` (on its screen when `main` is null).
void centreOnMainWindow(QWidget* window, QWidget* main, bool constrainHeight = false);
} // namespace WindowPlacement
