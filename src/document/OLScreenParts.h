#pragma once

#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

// Pieces the unlock screen and the set-up share.
namespace OLScreenParts {

QLabel* heading(const QString& text, QWidget* parent);
// Gives a label the heading's font: bold, larger than the text around it.
void makeHeading(QLabel* label);
QLabel* paragraph(const QString& text, QWidget* parent);
// A busy bar, hidden until shown.
QProgressBar* spinner(QWidget* parent);
QLabel* errorLabel(const QString& objectName, QWidget* parent);
// Fills the view with the control background colour (source-over).
void paintControlBackground(QWidget* view);

} // namespace OLScreenParts
