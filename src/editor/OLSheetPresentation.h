#pragma once

class QDialog;
class QWidget;

// How the editor's sheets come and go: window-modal over `parent` (application-modal
// without one), opened without blocking; ended on purpose with a return code, which is
// not taken for a Cancel (the dialog's own finished signals stay quiet).
namespace OLSheetPresentation {
void beginSheet(QDialog* sheet, QWidget* parent);
void endSheet(QDialog* sheet, int returnCode);
} // namespace OLSheetPresentation
