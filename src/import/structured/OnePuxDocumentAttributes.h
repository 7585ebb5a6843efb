#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class JsonObjectReader;

// The "documentAttributes" of a document item: the attached file in the archive.
class OnePuxDocumentAttributes {
public:
    static OnePuxDocumentAttributes fromJson(const JsonObjectReader& in);

    const QString& fileName() const { return m_fileName; }
    const QString& documentId() const { return m_documentId; }

    // "decryptedSize", or -1 when absent.
    qint64 decryptedSizeValue() const { return m_decryptedSize.value_or(-1); }

private:
    OnePuxDocumentAttributes() = default;

    QString m_fileName;
    QString m_documentId;
    std::optional<qint64> m_decryptedSize;
};
