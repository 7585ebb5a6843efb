#pragma once

#include <QString>

class QWidget;

namespace TestSupport {

// The build's folder for the pictures tests take of their windows (build/artifacts), made
// when missing.
QString artifactsDir();

// Saves a picture of the widget as the file `name` ("editor-note.png") in the artifacts
// folder; false when it could not be written.
bool saveScreenshot(QWidget* widget, const QString& name);

} // namespace TestSupport
