/*
 * Opens a dialog as a sheet without blocking and closes it from code with its signals blocked, so
 * handlers of finished or rejected do not run then.
 */
#include "editor/OLSheetPresentation.h"

#include <QDialog>

void OLSheetPresentation::beginSheet(QDialog* sheet, QWidget* parent) {
    // Passing the flags keeps the dialog a window, since reparenting alone would clear them.
    if (parent && sheet->parentWidget() != parent)
        sheet->setParent(parent, sheet->windowFlags() | Qt::Sheet);
    sheet->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    sheet->open();
}

void OLSheetPresentation::endSheet(QDialog* sheet, int returnCode) {
    if (!sheet || !sheet->isVisible())
        return;
    const QSignalBlocker quiet(sheet);
    sheet->done(returnCode);
}
