#pragma once

#include <QSaveFile>
#include <QString>

// The destination of an export. Its content is not encrypted, so it is readable by its
// owner alone (0600). It is written under a temporary name beside the destination and put
// in place by commit(): a failed export leaves no partial file behind and keeps whatever
// was there before; a good one replaces it.
class ExportFile {
public:
    explicit ExportFile(const QString& path);

    // Creates the temporary file; false with the reason in errorString().
    bool open();
    // False once any write has failed; later writes are skipped.
    bool write(const QByteArray& bytes);
    bool write(const QString& text) { return write(text.toUtf8()); }
    // Flushes to disk and renames over the destination.
    bool commit();
    QString errorString() const { return m_error.isEmpty() ? m_file.errorString() : m_error; }

    // Writes `bytes` to a new file at `path` (which must not exist) with owner-only
    // permissions, under a temporary name in the same folder first.
    static bool writeNewFile(const QString& path, const QByteArray& bytes, QString* error);

private:
    QSaveFile m_file;
    QString m_error;
    bool m_failed = false;
};
