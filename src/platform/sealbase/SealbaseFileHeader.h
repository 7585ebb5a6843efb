#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/SecureBytes.h"

#include <QByteArray>
#include <QString>

// The plaintext first page of a database file. It carries everything needed to derive the
// file's key from a password (KDF, iterations, salt), a key check that tells a wrong
// password after one derivation, a checksum that tells a damaged header without any key,
// and a tag over the header itself.
//
// From format 2 on the header also states the file's version: a random identity of the
// file, a commit counter raised by every commit, the mark of the last committed
// transaction, the number of pages and a digest over the tags of all pages. Format 1 files
// (no version) are still read and are upgraded when they are opened.
class SealbaseFileHeader {
public:
    static constexpr int FormatVersion = 2;
    static constexpr int LegacyVersion = 1;
    static constexpr int Size = 4096;       // the header occupies one page
    static constexpr int WrittenSize = 512; // what a commit rewrites: one sector, all fields
    static constexpr int PageSize = 4096;   // SQLite page size of every file
    static constexpr int NonceSize = 12;
    static constexpr int TagSize = 16;
    static constexpr int ReserveBytes = NonceSize + TagSize; // per page, at its end
    static constexpr int SaltSize = 32;
    static constexpr int FileIdSize = 16;
    static constexpr int TransactionIdSize = 16;
    static constexpr int DigestSize = 32;
    static constexpr int CounterOffset = 212; // the commit counter, 8 bytes little-endian
    static constexpr int CipherKeySize = 32;  // AES-256
    static constexpr int KeySize = 64;        // cipher key followed by the header MAC key

    // A header for a new file: fresh random salt and identity, no pages. Fails only when the
    // random number generator does.
    static Error createNew(int iterations, SealbaseFileHeader* out);
    // Reads and parses the header of the file at `path`.
    static Error load(const QString& path, SealbaseFileHeader* out);
    static Error parse(const QByteArray& bytes, SealbaseFileHeader* out);

    int version() const { return m_version; }
    bool isLegacy() const { return m_version < FormatVersion; }
    int iterations() const { return m_iterations; }
    QByteArray salt() const { return m_salt; }

    QByteArray fileId() const { return m_fileId; }
    quint64 commitCounter() const { return m_counter; }
    QByteArray lastTransaction() const { return m_lastTransaction; }
    quint32 pageCount() const { return m_pageCount; }
    QByteArray pageDigest() const { return m_digest; }
    // A copy of a file (rekey, backup) carries on its identity and counter.
    void continueFrom(const QByteArray& fileId, quint64 counter);
    // The state a commit writes.
    void setVersionState(quint64 counter, const QByteArray& lastTransaction, quint32 pageCount,
                         const QByteArray& digest);
    // The digest of an empty file.
    static QByteArray emptyDigest();

    // PBKDF2-HMAC-SHA512(password, salt, iterations): KeySize bytes.
    SecureBytes deriveKey(const SecureBytes& password) const;
    bool keyMatches(const SecureBytes& key) const;
    bool isIntact(const SecureBytes& key) const; // header tag check, after keyMatches

    // The full header page, with key check and tag made with `key` (always the current format).
    QByteArray serialize(const SecureBytes& key) const;

    // Verifies a derived key against this header: a clear error or none.
    Error verify(const SecureBytes& key) const;

    // HMAC-SHA256 with the header MAC half of `key`.
    static QByteArray mac(const SecureBytes& key, const QByteArray& data);

private:
    QByteArray body() const; // the page with check, tag and checksum zeroed
    int m_version = FormatVersion;
    int m_iterations = 0;
    QByteArray m_salt;
    QByteArray m_keyCheck;
    QByteArray m_tag;
    QByteArray m_fileId;
    quint64 m_counter = 0;
    QByteArray m_lastTransaction;
    quint32 m_pageCount = 0;
    QByteArray m_digest;
    QByteArray m_bytes; // as read, for the tag check
};
