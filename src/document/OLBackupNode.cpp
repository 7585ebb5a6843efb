/*
 * Keeps a backup's name and URL in step with its file: a rename checks the new name, moves the
 * file and only then changes the fields.
 */
#include "document/OLBackupNode.h"

#include "platform/foundation/Logging.h"
#include "document/OLBackupFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

OLBackupNode::OLBackupNode(const QUrl& fileURL, QObject* parent)
    : QObject(parent), m_name(QFileInfo(fileURL.toLocalFile()).fileName()), m_fileURL(fileURL) {}

bool OLBackupNode::setName(const QString& name) {
    if (name == m_name)
        return true;
    QString reason;
    const QString folder = OLBackupFolder::path();
    const QString target = QDir(folder).filePath(name);
    // An empty folder would make the target relative to the working directory, so it is ruled out
    // before the target is used.
    if (folder.isEmpty())
        reason = tr("No backup folder is set.");
    else if (!OLBackupFolder::isAcceptableBackupName(name))
        reason = tr("A backup name must be a plain file name ending in \u201c.db\u201d.");
    else if (QFileInfo::exists(target))
        reason = tr("A file of that name exists already.");
    else if (!QFile::rename(filePath(), target))
        reason = tr("The file could not be moved.");
    if (!reason.isEmpty()) {
        qCWarning(lcDocument).noquote() << QStringLiteral("Error renaming backup: %1").arg(reason);
        emit nameChanged();
        return false;
    }
    m_name = name;
    m_fileURL = QUrl::fromLocalFile(target);
    // Emitted after both fields are set, so listeners read the new name and path.
    emit nameChanged();
    return true;
}
