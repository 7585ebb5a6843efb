#pragma once

#include "SecureBytes.h"

#include <QtGlobal>

#include <memory>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

// AES-256-GCM over one page: the first PageSize - ReserveBytes bytes are encrypted, the
// fresh random nonce and the tag fill the reserved bytes at the page's end. The associated
// data binds the page to its place (`domain` tells database pages from journal records,
// `position` is the page number or the record's offset).
class SealbasePageCipher {
public:
    explicit SealbasePageCipher(const unsigned char* cipherKey);
    ~SealbasePageCipher();
    SealbasePageCipher(const SealbasePageCipher&) = delete;
    SealbasePageCipher& operator=(const SealbasePageCipher&) = delete;

    std::unique_ptr<SealbasePageCipher> clone() const;

    // Seals the page at `in` into `out` (may be the same buffer).
    bool seal(const unsigned char* in, unsigned char* out, char domain, quint64 position);
    // Opens a sealed page in place; false when the tag does not match. The reserved bytes
    // read back as zeros.
    bool open(unsigned char* page, char domain, quint64 position);

private:
    SecureBytes m_key;
    EVP_CIPHER_CTX* m_encrypt = nullptr;
    EVP_CIPHER_CTX* m_decrypt = nullptr;
};
