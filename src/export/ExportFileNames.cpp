#include "export/ExportFileNames.h"

#include <QDir>
#include <QFileInfo>

namespace ExportFileNames {

namespace {
// Bytes of UTF-8 a name may take before a counter is added; file systems allow 255.
constexpr qsizetype MaximumNameBytes = 200;
constexpr qsizetype MaximumKeptExtension = 16;

bool isUnsafe(QChar c) {
    return c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// The longest start of `text` that fits `bytes` of UTF-8, never splitting a character.
QString cutToBytes(const QString& text, qsizetype bytes) {
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype size = text.mid(i, width).toUtf8().size();
        if (used + size > bytes)
            break;
        used += size;
        i += width;
    }
    return text.left(i);
}

// The position of the extension's dot, or -1 (a leading dot starts a name, not an extension).
qsizetype extensionDot(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && dot < name.size() - 1 ? dot : -1;
}

bool exists(const QString& folder, const QString& name) {
    // Also true for a dangling link: nothing may be written over anything at that name.
    const QFileInfo info(QDir(folder).filePath(name));
    return info.exists() || info.isSymLink();
}
} // namespace

QString component(const QString& name) {
    if (name == u'.' || name == QStringLiteral(".."))
        return QString(name.size(), u'_');
    QString safe = name;
    for (QChar& c : safe)
        if (isUnsafe(c))
            c = u'_';
    if (safe.toUtf8().size() <= MaximumNameBytes)
        return safe;
    const qsizetype dot = extensionDot(safe);
    const QString extension = dot >= 0 && safe.size() - dot <= MaximumKeptExtension ? safe.mid(dot) : QString();
    const QString base = extension.isEmpty() ? safe : safe.left(dot);
    return cutToBytes(base, MaximumNameBytes - extension.toUtf8().size()) + extension;
}

QString uniqueFolderName(const QString& folder, const QString& name) {
    QString candidate = name;
    for (quint64 counter = 1; exists(folder, candidate); ++counter)
        candidate = QStringLiteral("%1 %2").arg(name, QString::number(counter));
    return candidate;
}

QString uniqueFileName(const QString& folder, const QString& name) {
    const qsizetype dot = extensionDot(name);
    QString candidate = name;
    for (quint64 counter = 1; exists(folder, candidate); ++counter)
        candidate = dot < 0
                        ? QStringLiteral("%1 %2").arg(name, QString::number(counter))
                        : QStringLiteral("%1 %2.%3").arg(name.left(dot), QString::number(counter), name.mid(dot + 1));
    return candidate;
}

} // namespace ExportFileNames
