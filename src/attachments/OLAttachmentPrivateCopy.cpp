/*
 * Keeps at most one copy of an attachment on disk, in a fresh folder of its own under a common
 * parent. Writing replaces the previous copy, remove deletes it, and removeAll deletes the parent
 * with the copies of all objects.
 */
#include "attachments/OLAttachmentPrivateCopy.h"

#include "export/ExportFile.h"
#include "export/ExportFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <sys/stat.h>

QString OLAttachmentPrivateCopy::parentFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(base).filePath(QStringLiteral("Keyloft/Opened Attachments"));
}

QString OLAttachmentPrivateCopy::write(const QString& name, const QByteArray& bytes) {
    remove();
    const QString parent = parentFolder();
    if (!QDir().mkpath(parent))
        return QString();
    // Every folder on the way that is ours stays private, whatever the umask.
    ::chmod(QFile::encodeName(parent).constData(), 0700);
    ::chmod(QFile::encodeName(QFileInfo(parent).path()).constData(), 0700);
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(QStringLiteral("copy-XXXXXX")));
    // mkdtemp fills in the X characters in place, so the pattern holds the real folder name
    // afterwards.
    if (!::mkdtemp(pattern.data()))
        return QString();
    // Set before the file is written, so that remove can clear the folder if writing fails; m_path
    // is set only on success.
    m_folder = QFile::decodeName(pattern);
    QString component = ExportFileNames::component(name);
    if (component.isEmpty())
        component = QStringLiteral("Attachment");
    const QString path = QDir(m_folder).filePath(component);
    QString error;
    if (!ExportFile::writeNewFile(path, bytes, &error)) {
        remove();
        return QString();
    }
    m_path = path;
    return m_path;
}

void OLAttachmentPrivateCopy::remove() {
    // An empty path would make QDir mean the current directory, and its contents would be deleted.
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    m_folder.clear();
    m_path.clear();
}

void OLAttachmentPrivateCopy::removeAll() {
    QDir(parentFolder()).removeRecursively();
}
