#pragma once

#include <QByteArray>
#include <QString>

// A copy of an attachment's bytes for another application to open. It lives in a folder of
// its own (0700, made with mkdtemp) below the user's runtime folder, or the cache folder when
// there is none, never beside the database; the file is 0600. The copy is removed when its
// owner goes (the viewer window closes), at the lock, and any left by a crash at the next start.
class OLAttachmentPrivateCopy {
public:
    OLAttachmentPrivateCopy() = default;
    ~OLAttachmentPrivateCopy() { remove(); }
    OLAttachmentPrivateCopy(const OLAttachmentPrivateCopy&) = delete;
    OLAttachmentPrivateCopy& operator=(const OLAttachmentPrivateCopy&) = delete;

    // Writes the bytes under `name` (cleaned to one file-name component); empty on failure.
    QString write(const QString& name, const QByteArray& bytes);
    void remove();
    QString path() const { return m_path; }

    // The folder every copy lives below.
    static QString parentFolder();
    // Removes every copy (at the lock and at start).
    static void removeAll();

private:
    QString m_folder;
    QString m_path;
};
