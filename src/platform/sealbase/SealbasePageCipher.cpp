/*
 * Seals and opens single database or journal pages with AES-256-GCM through OpenSSL. A sealed page
 * is the encrypted payload followed by nonce and tag, so it is no longer than the plain one. seal
 * and open build the same associated data from domain, file identity and position, and a page
 * opens only where all three match. Each object reuses its two cipher contexts from call to call,
 * so one object must not be used by two threads at once.
 */
#include "platform/sealbase/SealbasePageCipher.h"

#include "platform/sealbase/SealbaseFileHeader.h"
#include "platform/sealbase/SealbaseRandom.h"

#include <openssl/evp.h>

#include <cstring>

namespace {
constexpr int Payload = SealbaseFileHeader::PageSize - SealbaseFileHeader::ReserveBytes;
constexpr int MaxAadSize = 1 + SealbaseFileHeader::FileIdSize + 8;
} // namespace

int SealbasePageCipher::makeAad(unsigned char* aad, char domain, quint64 position) const {
    int n = 0;
    aad[n++] = static_cast<unsigned char>(domain);
    std::memcpy(aad + n, m_fileId.constData(), static_cast<size_t>(m_fileId.size()));
    n += static_cast<int>(m_fileId.size());
    // The position goes in lowest byte first, whatever the machine's byte order: 258 becomes 02 01
    // and six zero bytes. Changing this would make existing pages unreadable.
    for (int i = 0; i < 8; ++i)
        aad[n++] = static_cast<unsigned char>((position >> (8 * i)) & 0xff);
    return n;
}

void SealbasePageCipher::setFileId(const QByteArray& fileId) {
    // The identity is part of every tag, so it has to be set before the first page is sealed or
    // opened; a page sealed under one identity fails under another.
    m_fileId = fileId.left(SealbaseFileHeader::FileIdSize);
}

SealbasePageCipher::SealbasePageCipher(const unsigned char* cipherKey)
    : m_key(reinterpret_cast<const char*>(cipherKey), SealbaseFileHeader::KeySize), m_encrypt(EVP_CIPHER_CTX_new()),
      m_decrypt(EVP_CIPHER_CTX_new()) {
    // The key schedule is set up once; each page only sets its nonce.
    EVP_EncryptInit_ex(m_encrypt, EVP_aes_256_gcm(), nullptr, m_key.data(), nullptr);
    EVP_DecryptInit_ex(m_decrypt, EVP_aes_256_gcm(), nullptr, m_key.data(), nullptr);
}

SealbasePageCipher::~SealbasePageCipher() {
    EVP_CIPHER_CTX_free(m_encrypt); // frees and cleanses the expanded key
    EVP_CIPHER_CTX_free(m_decrypt);
}

std::unique_ptr<SealbasePageCipher> SealbasePageCipher::clone() const {
    // The copy gets contexts of its own, so its nonces and half-finished operations never mix with
    // those of the original.
    auto copy = std::make_unique<SealbasePageCipher>(m_key.data());
    copy->setFileId(m_fileId);
    return copy;
}

bool SealbasePageCipher::seal(const unsigned char* in, unsigned char* out, char domain, quint64 position) {
    unsigned char* nonce = out + Payload;
    unsigned char* tag = nonce + SealbaseFileHeader::NonceSize;
    unsigned char aad[MaxAadSize];
    const int aadSize = makeAad(aad, domain, position);
    int len = 0;
    // A nonce must not repeat under one key, hence a new one for each call, even for the same
    // page. Writing it first does no harm when `in` and `out` are the same buffer, since only the
    // payload is read from `in`. GCM's final step adds no bytes, so it leaves the nonce behind the
    // payload intact.
    return SealbaseRandom::fill(nonce, SealbaseFileHeader::NonceSize) &&
           EVP_EncryptInit_ex(m_encrypt, nullptr, nullptr, nullptr, nonce) == 1 &&
           EVP_EncryptUpdate(m_encrypt, nullptr, &len, aad, aadSize) == 1 &&
           EVP_EncryptUpdate(m_encrypt, out, &len, in, Payload) == 1 &&
           EVP_EncryptFinal_ex(m_encrypt, out + len, &len) == 1 &&
           EVP_CIPHER_CTX_ctrl(m_encrypt, EVP_CTRL_GCM_GET_TAG, SealbaseFileHeader::TagSize, tag) == 1;
}

bool SealbasePageCipher::open(unsigned char* page, char domain, quint64 position) {
    unsigned char nonce[SealbaseFileHeader::NonceSize];
    unsigned char tag[SealbaseFileHeader::TagSize];
    std::memcpy(nonce, page + Payload, sizeof nonce);
    std::memcpy(tag, page + Payload + sizeof nonce, sizeof tag);
    unsigned char aad[MaxAadSize];
    const int aadSize = makeAad(aad, domain, position);
    int len = 0;
    // GCM decrypts before it can check: the plaintext is already in `page` when the final step
    // compares the tag, which is why a failure has to wipe it.
    const bool ok = EVP_DecryptInit_ex(m_decrypt, nullptr, nullptr, nullptr, nonce) == 1 &&
                    EVP_DecryptUpdate(m_decrypt, nullptr, &len, aad, aadSize) == 1 &&
                    EVP_DecryptUpdate(m_decrypt, page, &len, page, Payload) == 1 &&
                    EVP_CIPHER_CTX_ctrl(m_decrypt, EVP_CTRL_GCM_SET_TAG, sizeof tag, tag) == 1 &&
                    EVP_DecryptFinal_ex(m_decrypt, page + len, &len) == 1;
    if (!ok)
        std::memset(page, 0, SealbaseFileHeader::PageSize); // never hand out unauthenticated bytes
    else
        std::memset(page + Payload, 0, SealbaseFileHeader::ReserveBytes);
    return ok;
}
