#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// One backup file in the backup folder.
class OLBackupNode : public QObject {
    Q_OBJECT
public:
    explicit OLBackupNode(const QUrl& fileURL, QObject* parent = nullptr);

    // The file's name, extension included.
    QString name() const { return m_name; }
    QUrl fileURL() const { return m_fileURL; }
    QString filePath() const { return m_fileURL.toLocalFile(); }

    // Renames the file within the backup folder. A name with folder parts (or "..") is
    // refused, as is a name that would hide the file from the list or replace another file.
    // On failure the name stays and nameChanged is still emitted, so an edited cell shows
    // the old name again.
    bool setName(const QString& name);

signals:
    void nameChanged();

private:
    QString m_name;
    QUrl m_fileURL;
};
