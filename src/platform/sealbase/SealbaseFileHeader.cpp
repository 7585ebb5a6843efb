#include "SealbaseFileHeader.h"

#include "SealbaseErrors.h"
#include "SealbaseManager.h"

#include <QFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>

namespace {
// Layout of the header page (integers little-endian).
constexpr char Magic[16] = {'K', 'e', 'y', 'l', 'o', 'f', 't', ' ', 'S', 'e', 'a', 'l', 'b', 'a', 's', 'e'};
constexpr int OffVersion = 16;
constexpr int OffPageSize = 20;
constexpr int OffReserve = 24;
constexpr int OffIterations = 28;
constexpr int OffKdfName = 32;    // 32 bytes, NUL padded
constexpr int OffCipherName = 64; // 32 bytes, NUL padded
constexpr int OffSaltSize = 96;
constexpr int OffSalt = 100;
constexpr int OffKeyCheck = OffSalt + SealbaseFileHeader::SaltSize; // 132
constexpr int OffTag = OffKeyCheck + 32;                            // 164
constexpr int MacSize = 32;
constexpr char KdfName[] = "PBKDF2-HMAC-SHA512";
constexpr char CipherName[] = "AES-256-GCM";
constexpr char KeyCheckLabel[] = "Keyloft Sealbase key check";
constexpr int MaxIterations = 100000000;

void put32(QByteArray& b, int off, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[off + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

quint32 get32(const QByteArray& b, int off) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<quint32>(static_cast<unsigned char>(b[off + i])) << (8 * i);
    return v;
}

QByteArray nameField(const QByteArray& b, int off) {
    return QByteArray(b.constData() + off, 32).split('\0').value(0);
}

QByteArray hmac(const SecureBytes& key, const QByteArray& data) {
    unsigned char out[MacSize];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data() + SealbaseFileHeader::CipherKeySize, MacSize,
         reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()), out, &len);
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<int>(len));
}

bool sameBytes(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}
} // namespace

SealbaseFileHeader SealbaseFileHeader::createNew(int iterations) {
    SealbaseFileHeader h;
    h.m_iterations = iterations;
    h.m_salt = QByteArray(SaltSize, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(h.m_salt.data()), SaltSize);
    return h;
}

Error SealbaseFileHeader::load(const QString& path, SealbaseFileHeader* out) {
    QFile file(path);
    if (!file.exists())
        return SealbaseErrors::make(SealbaseErrorIo, QStringLiteral("the database file does not exist"));
    if (!file.open(QIODevice::ReadOnly))
        return SealbaseErrors::make(SealbaseErrorIo, file.errorString());
    return parse(file.read(Size), out);
}

Error SealbaseFileHeader::parse(const QByteArray& bytes, SealbaseFileHeader* out) {
    if (bytes.size() < Size)
        return SealbaseErrors::make(SealbaseErrorNotADatabase, QStringLiteral("the file is shorter than its header"));
    if (std::memcmp(bytes.constData(), Magic, sizeof Magic) != 0)
        return SealbaseErrors::make(SealbaseErrorNotADatabase, QStringLiteral("the file has no database header"));
    if (get32(bytes, OffVersion) != FormatVersion)
        return SealbaseErrors::make(SealbaseErrorNotADatabase,
                                    QStringLiteral("unsupported format version %1").arg(get32(bytes, OffVersion)));
    const quint32 iterations = get32(bytes, OffIterations);
    if (get32(bytes, OffPageSize) != PageSize || get32(bytes, OffReserve) != ReserveBytes ||
        get32(bytes, OffSaltSize) != SaltSize || nameField(bytes, OffKdfName) != KdfName ||
        nameField(bytes, OffCipherName) != CipherName || iterations < 1 || iterations > MaxIterations)
        return SealbaseErrors::make(SealbaseErrorNotADatabase, QStringLiteral("unsupported database settings"));
    SealbaseFileHeader h;
    h.m_iterations = static_cast<int>(iterations);
    h.m_salt = bytes.mid(OffSalt, SaltSize);
    h.m_keyCheck = bytes.mid(OffKeyCheck, MacSize);
    h.m_tag = bytes.mid(OffTag, MacSize);
    h.m_bytes = bytes.left(Size);
    *out = h;
    return {};
}

SecureBytes SealbaseFileHeader::deriveKey(const SecureBytes& password) const {
    SecureBytes key(KeySize);
    PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(m_salt.constData()), m_salt.size(), m_iterations,
                      EVP_sha512(), KeySize, key.data());
    return key;
}

bool SealbaseFileHeader::keyMatches(const SecureBytes& key) const {
    return key.size() == KeySize && sameBytes(hmac(key, QByteArray(KeyCheckLabel)), m_keyCheck);
}

bool SealbaseFileHeader::isIntact(const SecureBytes& key) const {
    return key.size() == KeySize && sameBytes(hmac(key, body()), m_tag);
}

Error SealbaseFileHeader::verify(const SecureBytes& key) const {
    if (!keyMatches(key))
        return SealbaseErrors::make(SealbaseErrorWrongPassword);
    if (!isIntact(key))
        return SealbaseErrors::make(SealbaseErrorTampered, QStringLiteral("the file header failed its check"));
    return {};
}

QByteArray SealbaseFileHeader::body() const {
    QByteArray b = m_bytes;
    if (b.isEmpty()) {
        b = QByteArray(Size, '\0');
        std::memcpy(b.data(), Magic, sizeof Magic);
        put32(b, OffVersion, FormatVersion);
        put32(b, OffPageSize, PageSize);
        put32(b, OffReserve, ReserveBytes);
        put32(b, OffIterations, static_cast<quint32>(m_iterations));
        std::memcpy(b.data() + OffKdfName, KdfName, sizeof KdfName - 1);
        std::memcpy(b.data() + OffCipherName, CipherName, sizeof CipherName - 1);
        put32(b, OffSaltSize, SaltSize);
        std::memcpy(b.data() + OffSalt, m_salt.constData(), SaltSize);
    }
    std::memset(b.data() + OffKeyCheck, 0, 2 * MacSize);
    return b;
}

QByteArray SealbaseFileHeader::serialize(const SecureBytes& key) const {
    SealbaseFileHeader fresh = *this;
    fresh.m_bytes.clear();
    QByteArray b = fresh.body();
    const QByteArray check = hmac(key, QByteArray(KeyCheckLabel));
    const QByteArray tag = hmac(key, b);
    std::memcpy(b.data() + OffKeyCheck, check.constData(), MacSize);
    std::memcpy(b.data() + OffTag, tag.constData(), MacSize);
    return b;
}
