#pragma once

#include "editor/OLFieldCellRules.h"

class OLNonEditableSecureTextField;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The pieces the field cells are built of, made and shown alike in every kind of cell.
namespace OLFieldCellWidgets {
// A frameless text field that shows a value and, when editable, is typed into.
QLineEdit* plainField(QWidget* parent);
// A frameless text view for values of many lines: as tall as its lines, without scroll bars.
QPlainTextEdit* plainTextView(QWidget* parent);
// A frameless masked field that only shows.
OLNonEditableSecureTextField* secureField(QWidget* parent);
QHBoxLayout* rowLayout(QWidget* cell);
// Shows and hides the parts of a cell (`link` may be null).
// `plain` is a QLineEdit or a QPlainTextEdit.
void apply(const OLFieldCellVisibility& visibility, QWidget* plain, QWidget* secure, QWidget* link);
} // namespace OLFieldCellWidgets
