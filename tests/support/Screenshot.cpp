/*
 * Renders a widget to an image file in the artifacts folder, which is created on demand; the
 * suffix of the name picks the image format.
 */
#include "support/Screenshot.h"

#include <QDir>
#include <QWidget>

namespace TestSupport {

QString artifactsDir() {
    const QString dir = QStringLiteral(KEYLOFT_ARTIFACTS_DIR);
    QDir().mkpath(dir);
    return dir;
}

bool saveScreenshot(QWidget* widget, const QString& name) {
    return widget->grab().save(artifactsDir() + QLatin1Char('/') + name);
}

} // namespace TestSupport
