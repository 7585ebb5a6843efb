#pragma once

#include "platform/foundation/SecureBytes.h"

#include <QByteArray>
#include <QString>

// Seals the files that leave the device for a sync service (changeset files, the folder's
// metadata file). The file key is derived from the 32-byte sync key with HKDF-SHA256; each
// file is AES-256-GCM with a fresh random nonce, and its kind, sequence number and file name
// are bound into the associated data, so a file renamed, replayed under another number or
// made with another sync key does not open.
//
// Layout: "KLSYNC01" (8 bytes) | kind (1 byte) | sequence (8 bytes, big endian) |
//         nonce (12 bytes) | ciphertext | tag (16 bytes).
// The plaintext is zlib-compressed (qCompress) before it is sealed.
class MVSyncFileSealer {
public:
    enum Kind : quint8 { Changesets = 1, Metadata = 2 };

    explicit MVSyncFileSealer(const QByteArray& syncKey);

    bool isValid() const { return m_key.size() == 32; }
    QByteArray seal(Kind kind, qint64 sequence, const QString& fileName, const QByteArray& plaintext) const;
    // False when the file is cut, altered, of another kind, number or name, or sealed with
    // another key.
    bool open(const QByteArray& file, Kind kind, qint64 sequence, const QString& fileName, QByteArray* plaintext) const;
    // The sequence number the file claims (not yet verified), or -1.
    static qint64 claimedSequence(const QByteArray& file);

    static constexpr int HeaderSize = 8 + 1 + 8;

private:
    SecureBytes m_key;
};
