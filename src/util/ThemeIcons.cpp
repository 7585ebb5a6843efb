/*
 * Looks up icons in the desktop theme, with a bundled SVG as fallback.
 */
#include "util/ThemeIcons.h"

#include <QFile>

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this global function; calling it
// repeatedly does no harm.
static void initThemeIconResources() {
    Q_INIT_RESOURCE(themeicons);
}

namespace ThemeIcons {

namespace {
QString fallbackPath(const QString& name) {
    initThemeIconResources();
    return QStringLiteral(":/icons/%1.svg").arg(name);
}
} // namespace

bool hasFallback(const QString& freedesktopName) {
    return QFile::exists(fallbackPath(freedesktopName));
}

QIcon icon(const QString& freedesktopName) {
    const QString fallback = fallbackPath(freedesktopName);
    return QIcon::fromTheme(freedesktopName, QFile::exists(fallback) ? QIcon(fallback) : QIcon());
}

} // namespace ThemeIcons
