#pragma once

#include <QIcon>
#include <QString>

// Icons by their freedesktop names: the desktop's icon theme first, else Keyloft's own
// drawing of the same name, so toolbars and menus always have pictures.
namespace ThemeIcons {

QIcon icon(const QString& freedesktopName);
// True when Keyloft ships a drawing for the name.
bool hasFallback(const QString& freedesktopName);

} // namespace ThemeIcons
