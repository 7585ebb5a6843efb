/*
 * Sizes and places auxiliary windows. centreOnMainWindow() first lets sizeToContent() settle the
 * size, then passes whole frames, decorations included, to the pure arithmetic of centredFrame(),
 * and finally turns the result back into a size and a position.
 */
#include "util/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace WindowPlacement {

QRect centredFrame(const QRect& main, const QRect& window, const QRect& screen, bool constrainHeight) {
    const int width = window.width();
    // With a main window 801 high the limit is floor(700.875) = 700: a window of 900 is cut to
    // 700, one of 500 stays 500.
    const int height =
        constrainHeight ? std::min(int(std::floor(0.875 * main.height())), window.height()) : window.height();
    // For a main window at x 100 with width 801 and a window 301 wide: 100 + 400 - 150 = 350.
    const int x = main.x() + main.width() / 2 - width / 2;
    const int y = main.y() + (main.height() - height) / 2;
    QRect frame(x, y, width, height);
    if (screen.isValid() && !screen.contains(frame)) {
        // Qt's y grows downwards: the screen's bottom is its largest y.
        if (frame.bottom() > screen.bottom())
            frame.moveBottom(screen.bottom());
        else if (frame.top() < screen.top())
            frame.moveTop(screen.top());
        else if (frame.left() < screen.left())
            frame.moveLeft(screen.left());
        else if (frame.right() > screen.right())
            frame.moveRight(screen.right());
    }
    return frame;
}

namespace {
QRect availableArea(QWidget* window, QWidget* main) {
    QScreen* screen = main ? main->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
} // namespace

void sizeToContent(QWidget* window) {
    // The style must be applied before the size hints are read, since it affects them.
    window->ensurePolished();
    QSize wanted = window->sizeHint().expandedTo(window->minimumSizeHint());
    if (window->hasHeightForWidth())
        wanted.setHeight(std::max(wanted.height(), window->heightForWidth(std::max(wanted.width(), window->width()))));
    // A size set on purpose (or by the user) is kept when larger; a window never sized has
    // only Qt's placeholder size, which says nothing about its content.
    if (window->testAttribute(Qt::WA_Resized))
        wanted = wanted.expandedTo(window->size());
    // The limit comes last, so even a size set on purpose cannot exceed the available area.
    if (const QRect area = availableArea(window, nullptr); area.isValid())
        wanted = wanted.boundedTo(area.size());
    window->resize(wanted);
}

void centreOnMainWindow(QWidget* window, QWidget* main, bool constrainHeight) {
    sizeToContent(window);
    const QRect screen = availableArea(window, main);
    // Without a visible main window, the available screen area takes its place.
    const QRect mainFrame = main && main->isVisible() ? main->frameGeometry() : screen;
    if (!mainFrame.isValid())
        return;
    // The frame's extra (title bar, borders) stays around the window's own rectangle.
    const QRect ownFrame = window->frameGeometry();
    // A frame starting at y 100 with contents starting at y 130 gives a top margin of 30.
    const QMargins decoration(window->geometry().left() - ownFrame.left(), window->geometry().top() - ownFrame.top(),
                              ownFrame.right() - window->geometry().right(),
                              ownFrame.bottom() - window->geometry().bottom());
    const QRect placed = centredFrame(mainFrame, ownFrame, screen, constrainHeight);
    // resize() takes the size without decorations: a frame of 700 with margins of 30 and 5 leaves
    // 665.
    if (placed.height() != ownFrame.height())
        window->resize(window->width(), placed.height() - decoration.top() - decoration.bottom());
    // move() positions the frame of a top-level window, so no margin is added here.
    window->move(placed.topLeft());
}

} // namespace WindowPlacement
