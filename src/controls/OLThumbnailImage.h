#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Thumbnails of the application's named images.
namespace OLThumbnailImage {
// A new image `width` pixels wide of the named image for `fileName` (its extension is dropped:
// "bank.png" is the image "bank"), its height keeping the image's proportions, with the name as
// its description ("Description" text); a null image when there is no such image. Safe to call
// from any thread.
QImage thumbnailImageWithContentsOfURL(const QString& fileName, int width);
// Where named images are looked for ("<folder>/<name>.png" or ".svg"); the application's
// icon resources unless changed.
QStringList imageFolders();
void setImageFolders(const QStringList& folders);
} // namespace OLThumbnailImage
