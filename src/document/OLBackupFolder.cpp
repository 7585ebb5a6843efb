/*
 * Reads the backup folder from the user defaults and judges backup names by their text alone,
 * without looking at the disk.
 */
#include "document/OLBackupFolder.h"

#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QVariant>

QString OLBackupFolder::path() {
    const QVariant value = UserDefaults::standard().value(OLBackupPathPreferenceKey);
    QString folder;
    if (value.typeId() == QMetaType::QString)
        folder = value.toString();
    else if (value.typeId() == QMetaType::QByteArray)
        folder = QString::fromUtf8(value.toByteArray());
    if (folder.trimmed().isEmpty())
        return QString();
    // The stored text itself is cleaned, not a trimmed copy: "/a//b/" becomes "/a/b".
    return QDir::cleanPath(folder);
}

bool OLBackupFolder::isAcceptableBackupName(const QString& name) {
    if (name.trimmed().isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    // Both separators are refused on each platform, and ".." anywhere, so "a..db" fails.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")) ||
        name.contains(QChar(0)))
        return false;
    return name.endsWith(QLatin1String(".db")) && name.size() > 3;
}
