/*
 * Turns a plaintext into a sealed file and back, using AES-256-GCM with a key derived once in the
 * constructor. Sealing compresses, builds the header, encrypts and appends the tag; opening checks
 * the header first and decompresses only after the tag has verified. Both sides build the
 * associated data through the same helper, so kind, sequence and file name must match exactly.
 * Without a usable key, sealing returns an empty array and opening returns false.
 */
#include "platform/corekeyloft/MVSyncFileSealer.h"

#include <QtEndian>

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>

namespace {
const QByteArray kMagic = QByteArrayLiteral("KLSYNC01");
constexpr int kNonce = 12;
constexpr int kTag = 16;
// Salt and info are inputs to the key derivation: changing a byte of either gives another key, and
// files already sealed no longer open.
const char kSalt[] = "Keyloft sync files";
const char kInfo[] = "keyloft-sync-file-key-v1";

// Any failing step returns an empty buffer, which isValid then reports as no key. The sizes passed
// for salt and info leave out the terminating zero byte.
SecureBytes deriveKey(const QByteArray& syncKey) {
    SecureBytes out(32);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr),
                                                                    &EVP_PKEY_CTX_free);
    size_t length = out.size();
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), reinterpret_cast<const unsigned char*>(kSalt), sizeof kSalt - 1) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), reinterpret_cast<const unsigned char*>(syncKey.constData()),
                                   int(syncKey.size())) <= 0 ||
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), reinterpret_cast<const unsigned char*>(kInfo), sizeof kInfo - 1) <= 0 ||
        EVP_PKEY_derive(ctx.get(), out.data(), &length) <= 0 || length != 32)
        return {};
    return out;
}

// Gives 8 + 1 + 8 = 17 bytes, which must stay equal to HeaderSize. Big endian makes the bytes the
// same on every platform.
QByteArray header(MVSyncFileSealer::Kind kind, qint64 sequence) {
    QByteArray h = kMagic;
    h.append(char(kind));
    char be[8];
    qToBigEndian<qint64>(sequence, be);
    h.append(be, 8);
    return h;
}

// The file name is authenticated but not stored in the file, so the opener has to supply the same
// name.
QByteArray associatedData(MVSyncFileSealer::Kind kind, qint64 sequence, const QString& name) {
    return header(kind, sequence) + name.toUtf8();
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
} // namespace

MVSyncFileSealer::MVSyncFileSealer(const QByteArray& syncKey) {
    // Any other length leaves the key empty and the sealer invalid.
    if (syncKey.size() == 32)
        m_key = deriveKey(syncKey);
}

QByteArray MVSyncFileSealer::seal(Kind kind, qint64 sequence, const QString& fileName,
                                  const QByteArray& plaintext) const {
    if (!isValid())
        return {};
    const QByteArray packed = qCompress(plaintext, 1); // fast: the records are small and alike
    const QByteArray ad = associatedData(kind, sequence, fileName);
    QByteArray out = header(kind, sequence);
    // GCM loses its protection if a nonce repeats under one key, so each file draws a new one, and
    // a failed draw ends the sealing.
    QByteArray nonce(kNonce, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonce) != 1)
        return {};
    out.append(nonce);
    const qsizetype start = out.size();
    // Makes room for ciphertext and tag in one go: 100 packed bytes give 17 + 12 + 100 + 16 = 145.
    // The write pointer is taken after the resize, which may move the buffer.
    out.resize(start + packed.size() + kTag);
    auto* dst = reinterpret_cast<unsigned char*>(out.data() + start);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    int total = 0;
    // The order matters: cipher, nonce length, then key and nonce. The update with a null output
    // feeds in the associated data, which has to come before the text to encrypt.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, m_key.data(),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(ad.constData()),
                          int(ad.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), dst, &len, reinterpret_cast<const unsigned char*>(packed.constData()),
                          int(packed.size())) != 1)
        return {};
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), dst + total, &len) != 1)
        return {};
    total += len;
    // The tag exists only after the final call, and goes directly behind the ciphertext.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, dst + total) != 1)
        return {};
    return out;
}

bool MVSyncFileSealer::open(const QByteArray& file, Kind kind, qint64 sequence, const QString& fileName,
                            QByteArray* plaintext) const {
    // The shortest acceptable file is 17 + 12 + 16 = 45 bytes, so the body size below cannot be
    // negative.
    if (!isValid() || file.size() < HeaderSize + kNonce + kTag || !file.startsWith(kMagic) ||
        file.left(HeaderSize) != header(kind, sequence))
        return false;
    const QByteArray ad = associatedData(kind, sequence, fileName);
    const auto* nonce = reinterpret_cast<const unsigned char*>(file.constData() + HeaderSize);
    const auto* body = nonce + kNonce;
    const int bodySize = int(file.size() - HeaderSize - kNonce - kTag);
    QByteArray tag = file.right(kTag);
    QByteArray packed(bodySize, Qt::Uninitialized);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    // The final call compares the tag and fails on any difference in key, nonce, associated data
    // or ciphertext. Until then the decrypted bytes are unverified, so they stay in the local
    // buffer.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, m_key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(ad.constData()),
                          int(ad.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(packed.data()), &len, body, bodySize) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(packed.data()) + len, &len) != 1)
        return false;
    QByteArray unpacked = qUncompress(packed);
    // A null pointer is allowed, for a caller that only wants to know whether the file verifies.
    if (plaintext)
        *plaintext = std::move(unpacked);
    return true;
}

qint64 MVSyncFileSealer::claimedSequence(const QByteArray& file) {
    if (file.size() < HeaderSize || !file.startsWith(kMagic))
        return -1;
    // Offset 9 skips the 8 magic bytes and the kind byte.
    return qFromBigEndian<qint64>(file.constData() + 9);
}
