/*
 * Collects bytes in a QSaveFile until commit() renames it over the destination. Callers run
 * open(), then write() as often as needed, then commit(). The first failed write or flush is
 * latched in m_failed with its text in m_error, and later calls return false. writeNewFile() is a
 * separate one-shot path that shares none of this state.
 */
#include "export/ExportFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

ExportFile::ExportFile(const QString& path) : m_file(path) {}

bool ExportFile::open() {
    if (!m_file.open(QIODevice::WriteOnly))
        return false;
    // Done before the first byte, so content is not written under wider permissions.
    if (!m_file.setPermissions(OwnerOnly)) {
        m_error = m_file.errorString();
        m_file.cancelWriting();
        return false;
    }
    return true;
}

bool ExportFile::write(const QByteArray& bytes) {
    if (m_failed)
        return false;
    if (m_file.write(bytes) != bytes.size()) {
        m_failed = true;
        m_error = m_file.errorString();
        m_file.cancelWriting();
    }
    return !m_failed;
}

bool ExportFile::commit() {
    if (m_failed)
        return false;
    // QSaveFile's commit does not report a failure to flush its buffer: flush first.
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError) {
        m_failed = true;
        m_error = m_file.errorString();
        m_file.cancelWriting();
        return false;
    }
    if (!m_file.commit()) {
        m_failed = true;
        m_error = m_file.errorString();
    }
    return !m_failed;
}

bool ExportFile::writeNewFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo target(path);
    // QTemporaryFile makes its file with owner-only permissions.
    QTemporaryFile file(target.dir().filePath(QStringLiteral(".keyloft-export-XXXXXX")));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush() || !file.rename(path)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Without this the destructor would delete the renamed file, since auto-removal follows the
    // new name.
    file.setAutoRemove(false);
    return true;
}
