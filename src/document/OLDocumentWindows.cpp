// Placing the document's auxiliary windows: centred on the main window, and sheets on the
// main window or on the sheet it already shows.
#include "document/OLDocument.h"

#include "document/OLDocumentWindowRegistry.h"
#include "document/OLSheetController.h"
#include "util/WindowPlacement.h"

QRect OLDocument::centredFrame(const QRect& main, const QSize& window, bool constrainHeightToMainWindow,
                               const QRect& visibleFrame) {
    return WindowPlacement::centredFrame(main, QRect(QPoint(), window), visibleFrame, constrainHeightToMainWindow);
}

void OLDocument::setWindowFrameCenteredOnMainWindow(QWidget* window, bool constrainHeightToMainWindow) {
    m_windows->setWindowFrameCenteredOnMainWindow(window, constrainHeightToMainWindow);
}

void OLDocument::showSheetController(OLSheetController* controller) {
    m_windows->showSheetController(controller);
}

void OLDocument::endSheetController(OLSheetController* controller) {
    controller->endSheet(1);
}
