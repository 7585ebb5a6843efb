#pragma once

#include "Error.h"
#include "SecureBytes.h"

#include <QByteArray>
#include <QString>

// The plaintext first page of a database file. It carries everything needed to derive the
// file's key from a password (KDF, iterations, salt), a key check that tells a wrong
// password after one derivation, and a tag over the header itself.
class SealbaseFileHeader {
public:
    static constexpr int FormatVersion = 1;
    static constexpr int Size = 4096;     // the header occupies one page
    static constexpr int PageSize = 4096; // SQLite page size of every file
    static constexpr int NonceSize = 12;
    static constexpr int TagSize = 16;
    static constexpr int ReserveBytes = NonceSize + TagSize; // per page, at its end
    static constexpr int SaltSize = 32;
    static constexpr int CipherKeySize = 32; // AES-256
    static constexpr int KeySize = 64;       // cipher key followed by the header MAC key

    // A header for a new file: fresh random salt.
    static SealbaseFileHeader createNew(int iterations);
    // Reads and parses the header of the file at `path`.
    static Error load(const QString& path, SealbaseFileHeader* out);
    static Error parse(const QByteArray& bytes, SealbaseFileHeader* out);

    int iterations() const { return m_iterations; }
    QByteArray salt() const { return m_salt; }

    // PBKDF2-HMAC-SHA512(password, salt, iterations): KeySize bytes.
    SecureBytes deriveKey(const SecureBytes& password) const;
    bool keyMatches(const SecureBytes& key) const;
    bool isIntact(const SecureBytes& key) const; // header tag check, after keyMatches

    // The full header page, with key check and tag made with `key`.
    QByteArray serialize(const SecureBytes& key) const;

    // Verifies a derived key against this header: a clear error or none.
    Error verify(const SecureBytes& key) const;

private:
    QByteArray body() const; // the page with check and tag zeroed
    int m_iterations = 0;
    QByteArray m_salt;
    QByteArray m_keyCheck;
    QByteArray m_tag;
    QByteArray m_bytes; // as read, for the tag check
};
