#pragma once

#include <QPixmap>
#include <QString>

// The application's icon images by name (a manifest entry less its extension). An image
// among the resources (":/icons/<name>.png" or ".svg") is used when there is one; otherwise
// a placeholder is drawn: a rounded tile in a colour of the name with its initials.
namespace OLIconImage {
// The entry's image name: the entry less its extension ("bank.png" -> "bank").
QString imageNameForEntry(const QString& entry);
QPixmap imageNamed(const QString& name, int size = 48);
} // namespace OLIconImage
