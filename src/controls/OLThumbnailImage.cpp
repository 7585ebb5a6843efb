#include "controls/OLThumbnailImage.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QPainter>

namespace {
QMutex foldersMutex;
QStringList& folders() {
    static QStringList list{QStringLiteral(":/icons")};
    return list;
}
} // namespace

QStringList OLThumbnailImage::imageFolders() {
    QMutexLocker lock(&foldersMutex);
    return folders();
}

void OLThumbnailImage::setImageFolders(const QStringList& list) {
    QMutexLocker lock(&foldersMutex);
    folders() = list;
}

QImage OLThumbnailImage::thumbnailImageWithContentsOfURL(const QString& fileName, int width) {
    // A name, not a path: it is looked up inside the image folders only.
    const QString name = QFileInfo(fileName).completeBaseName();
    if (name.isEmpty() || fileName.contains(QLatin1Char('/')) || width <= 0)
        return {};
    QImage named;
    for (const QString& folder : imageFolders()) {
        for (const char* extension : {".png", ".svg"}) {
            const QString path = folder + QLatin1Char('/') + name + QLatin1String(extension);
            if (!QFile::exists(path))
                continue;
            QImageReader reader(path);
            named = reader.read();
            if (!named.isNull())
                break;
        }
        if (!named.isNull())
            break;
    }
    if (named.isNull() || named.width() <= 0)
        return {};
    const int height = std::max(1, int(qint64(width) * named.height() / named.width()));
    QImage thumbnail(width, height, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::transparent);
    {
        QPainter painter(&thumbnail);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(thumbnail.rect(), named);
    }
    thumbnail.setText(QStringLiteral("Description"), name);
    return thumbnail;
}
