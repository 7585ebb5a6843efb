// Placing the document's auxiliary windows: centred on the main window, and sheets on the
// main window or on the sheet it already shows.
#include "OLDocument.h"

#include "EditWindowController.h"
#include "OLSheetController.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

QRect OLDocument::centredFrame(const QRect& main, const QSize& window, bool constrainHeightToMainWindow,
                               const QRect& visibleFrame) {
    const int x = main.x() + int(std::floor(float(main.width()) / 2.0f)) - int(std::floor(float(window.width()) / 2.0f));
    const int height = constrainHeightToMainWindow ? std::min(int(0.875 * main.height()), window.height())
                                                   : window.height();
    const int y = main.y() + (main.height() - height) / 2;
    QRect frame(x, y, window.width(), height);
    if (visibleFrame.isValid() && !visibleFrame.contains(frame)) {
        // One edge is put right, the first that is out: bottom, top, left, right.
        if (frame.bottom() > visibleFrame.bottom())
            frame.moveBottom(visibleFrame.bottom());
        else if (frame.top() < visibleFrame.top())
            frame.moveTop(visibleFrame.top());
        else if (frame.left() < visibleFrame.left())
            frame.moveLeft(visibleFrame.left());
        else if (frame.right() > visibleFrame.right())
            frame.moveRight(visibleFrame.right());
    }
    return frame;
}

void OLDocument::setWindowFrameCenteredOnMainWindow(QWidget* window, bool constrainHeightToMainWindow) {
    QWidget* main = m_editWindowController ? m_editWindowController->window() : nullptr;
    if (!window || !main)
        return;
    window->ensurePolished();
    const QSize size = window->isVisible() || window->testAttribute(Qt::WA_Resized) ? window->size()
                                                                                    : window->sizeHint();
    QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    const QRect frame = centredFrame(main->geometry(), size.expandedTo(window->minimumSize()),
                                     constrainHeightToMainWindow, screen ? screen->availableGeometry() : QRect());
    window->setGeometry(frame);
}

void OLDocument::showSheetController(OLSheetController* controller) {
    QWidget* parent = m_editWindowController ? m_editWindowController->window() : nullptr;
    if (parent) {
        // A sheet already up on the main window takes the new one.
        const QList<QDialog*> sheets = parent->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
        for (QDialog* sheet : sheets) {
            if (sheet != controller->window() && sheet->isVisible() && sheet->windowModality() == Qt::WindowModal)
                parent = sheet;
        }
    }
    if (!controller->property("ordersOutWhenEnded").toBool()) {
        controller->setProperty("ordersOutWhenEnded", true);
        connect(controller, &OLSheetController::sheetEnded, controller, [controller](int) {
            if (controller->isWindowLoaded())
                controller->window()->hide();
        });
    }
    controller->beginSheet(parent);
}

void OLDocument::endSheetController(OLSheetController* controller) {
    controller->endSheet(1);
}
