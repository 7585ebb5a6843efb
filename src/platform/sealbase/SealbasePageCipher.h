#pragma once

#include "platform/foundation/SecureBytes.h"

#include <QByteArray>
#include <QtGlobal>

#include <memory>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

// AES-256-GCM over one page: the first PageSize - ReserveBytes bytes are encrypted, the
// fresh random nonce and the tag fill the reserved bytes at the page's end. The associated
// data binds the page to its place: `domain` tells the kinds of sealed pages apart,
// `position` is the page number (format 1 journals: the record's offset), and the file's
// identity, when set, binds it to its file.
class SealbasePageCipher {
public:
    // `key`: the file's whole key (KeySize bytes); its first CipherKeySize bytes seal pages.
    explicit SealbasePageCipher(const unsigned char* key);
    ~SealbasePageCipher();
    SealbasePageCipher(const SealbasePageCipher&) = delete;
    SealbasePageCipher& operator=(const SealbasePageCipher&) = delete;

    std::unique_ptr<SealbasePageCipher> clone() const;
    const SecureBytes& key() const { return m_key; }
    void setFileId(const QByteArray& fileId); // FileIdSize bytes, or empty (format 1)

    // Seals the page at `in` into `out` (may be the same buffer).
    bool seal(const unsigned char* in, unsigned char* out, char domain, quint64 position);
    // Opens a sealed page in place; false when the tag does not match. The reserved bytes
    // read back as zeros.
    bool open(unsigned char* page, char domain, quint64 position);

private:
    int makeAad(unsigned char* aad, char domain, quint64 position) const;
    SecureBytes m_key;
    QByteArray m_fileId;
    EVP_CIPHER_CTX* m_encrypt = nullptr;
    EVP_CIPHER_CTX* m_decrypt = nullptr;
};
