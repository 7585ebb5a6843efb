/*
 * Delivers an icon pixmap for a name, from the resources if they have it and otherwise painted on
 * the spot. imageNamed() tries .png before .svg, and placeholder() runs only when neither exists.
 */
#include "editor/OLIconImage.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace {
// "category_credit_card" -> "CC": the words after the kind, or the name's first letter.
QString initials(const QString& name) {
    // With empty parts skipped, each word has a first character for at(0) below. A name such as
    // "_" leaves no words and gives "?".
    QStringList words = name.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    // The kind is dropped only when another word follows: "entry_bank" gives "B", while "category"
    // alone gives "C".
    if (words.size() > 1 && (words.first() == QLatin1String("category") || words.first() == QLatin1String("entry")))
        words.removeFirst();
    QString letters;
    for (const QString& word : std::as_const(words))
        if (letters.size() < 2)
            letters.append(word.at(0).toUpper());
    return letters.isEmpty() ? QStringLiteral("?") : letters;
}

QPixmap placeholder(const QString& name, int size) {
    QPixmap image(size, size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The hue depends on the name alone, so an icon keeps its colour at each size.
    const QColor tile = QColor::fromHsv(int(qHash(name) % 360), 110, 200);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    painter.fillPath(shape, tile);
    QFont font = painter.font();
    font.setBold(true);
    // A size of 48 gives a font of 19 pixels; a size of 16 would give 6 and is raised to 8.
    font.setPixelSize(std::max(8, size * 2 / 5));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, initials(name));
    return image;
}
} // namespace

QString OLIconImage::imageNameForEntry(const QString& entry) {
    const int dot = int(entry.lastIndexOf(QLatin1Char('.')));
    // Only the last extension goes, so "a.b.png" gives "a.b". A name whose only dot comes first,
    // such as ".png", is kept whole.
    return dot > 0 ? entry.left(dot) : entry;
}

QPixmap OLIconImage::imageNamed(const QString& name, int size) {
    for (const char* extension : {".png", ".svg"}) {
        const QString path = QStringLiteral(":/icons/") + name + QLatin1String(extension);
        if (QFile::exists(path))
            return QIcon(path).pixmap(size, size);
    }
    return placeholder(name, size);
}
