/*
 * Reads, checks and writes the header page of a database file. On the way in, load passes the
 * first page to parse, which refuses bad pages without a key; deriveKey then turns the password
 * into a key and verify tests it against the page. On the way out, createNew, continueFrom and
 * setVersionState fill the fields and serialize lays them out and seals them. Both directions
 * share body, so that the tag is computed over the same bytes when it is written and when it is
 * checked.
 */
#include "platform/sealbase/SealbaseFileHeader.h"

#include "platform/sealbase/SealbaseErrors.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/sealbase/SealbaseRandom.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>

namespace {
// Layout of the header page (integers little-endian).
constexpr char Magic[16] = {'K', 'e', 'y', 'l', 'o', 'f', 't', ' ', 'S', 'e', 'a', 'l', 'b', 'a', 's', 'e'};
// These offsets are the file format: moving one makes existing files unreadable. The fields up to
// the tag are common to both formats.
constexpr int OffVersion = 16;
constexpr int OffPageSize = 20;
constexpr int OffReserve = 24;
constexpr int OffIterations = 28;
constexpr int OffKdfName = 32;    // 32 bytes, NUL padded
constexpr int OffCipherName = 64; // 32 bytes, NUL padded
constexpr int OffSaltSize = 96;
constexpr int OffSalt = 100;
// Key check and tag must stay neighbours, as body clears both with a single memset.
constexpr int OffKeyCheck = OffSalt + SealbaseFileHeader::SaltSize; // 132
constexpr int OffTag = OffKeyCheck + 32;                            // 164
// Format 2.
constexpr int OffFileId = OffTag + 32;                                                   // 196
constexpr int OffCounter = OffFileId + SealbaseFileHeader::FileIdSize;                   // 212, 8 bytes
constexpr int OffLastTransaction = OffCounter + 8;                                       // 220
constexpr int OffPageCount = OffLastTransaction + SealbaseFileHeader::TransactionIdSize; // 236
constexpr int OffDigest = OffPageCount + 4;                                              // 240
// Ends at 272 + 32 = 304, within the 512 bytes that a commit rewrites; the assertion below keeps
// later additions inside that limit.
constexpr int OffChecksum = OffDigest + SealbaseFileHeader::DigestSize;                  // 272, SHA-256 of the page
constexpr int MacSize = 32;
static_assert(OffChecksum + 32 <= SealbaseFileHeader::WrittenSize);
static_assert(OffCounter == SealbaseFileHeader::CounterOffset);
// parse compares both names exactly, so a changed spelling would shut out existing files.
constexpr char KdfName[] = "PBKDF2-HMAC-SHA512";
constexpr char CipherName[] = "AES-256-GCM";
// The key check is a MAC over this text, so changing it would make the right password look wrong
// for existing files.
constexpr char KeyCheckLabel[] = "Keyloft Sealbase key check";
constexpr int MaxIterations = 100000000;

// Written byte by byte, so the result does not depend on the byte order of the machine: 4096
// (0x1000) becomes 00 10 00 00.
void put32(QByteArray& b, int off, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[off + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

void put64(QByteArray& b, int off, quint64 v) {
    for (int i = 0; i < 8; ++i)
        b[off + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// The step through unsigned char matters where char is signed: a byte 0xF0 would otherwise widen
// to 0xFFFFFFF0 and overwrite the higher bytes.
quint32 get32(const QByteArray& b, int off) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<quint32>(static_cast<unsigned char>(b[off + i])) << (8 * i);
    return v;
}

// Each byte is widened to 64 bits before the shift, which goes up to 56.
quint64 get64(const QByteArray& b, int off) {
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<quint64>(static_cast<unsigned char>(b[off + i])) << (8 * i);
    return v;
}

// Cuts the field at its first NUL; a field without one comes back with all 32 bytes. The caller
// must have checked that `b` reaches 32 bytes past `off`.
QByteArray nameField(const QByteArray& b, int off) {
    return QByteArray(b.constData() + off, 32).split('\0').value(0);
}

// CRYPTO_memcmp takes the same time wherever the first difference lies. It needs equal lengths,
// hence the size test first.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

// The checksum cannot cover itself, so its field counts as zero both when written and when
// checked. `page` is taken by value, which leaves the caller's bytes alone.
QByteArray checksumOf(QByteArray page) {
    std::memset(page.data() + OffChecksum, 0, 32);
    return QCryptographicHash::hash(page, QCryptographicHash::Sha256);
}

// `ok` accumulates over several calls: after one failure it stays false and later calls skip the
// generator, so one test at the end is enough. The bytes must not be used when it is false.
QByteArray randomBytes(int size, bool* ok) {
    QByteArray b(size, '\0');
    *ok = *ok && SealbaseRandom::fill(reinterpret_cast<unsigned char*>(b.data()), static_cast<size_t>(size));
    return b;
}
} // namespace

// Uses bytes 32 to 63 of the key; the first 32 belong to the page cipher. The length is not tested
// here, so `key` must hold KeySize bytes.
QByteArray SealbaseFileHeader::mac(const SecureBytes& key, const QByteArray& data) {
    unsigned char out[MacSize];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data() + CipherKeySize, MacSize, reinterpret_cast<const unsigned char*>(data.constData()),
         static_cast<size_t>(data.size()), out, &len);
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<int>(len));
}

QByteArray SealbaseFileHeader::emptyDigest() {
    return QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256);
}

// Fills a local header and assigns it at the end, so `out` is untouched on failure. Key check and
// tag stay empty until serialize, which has the key.
Error SealbaseFileHeader::createNew(int iterations, SealbaseFileHeader* out) {
    SealbaseFileHeader h;
    h.m_iterations = iterations;
    bool ok = true;
    h.m_salt = randomBytes(SaltSize, &ok);
    h.m_fileId = randomBytes(FileIdSize, &ok);
    h.m_lastTransaction = QByteArray(TransactionIdSize, '\0');
    h.m_digest = emptyDigest();
    if (!ok)
        return SealbaseErrors::make(SealbaseErrorIo, QStringLiteral("no random bytes for a new database header"));
    *out = h;
    return {};
}

// A format 1 file has no identity and passes an empty `fileId`; the random one from createNew then
// stays. Clearing m_bytes makes body build the page from the changed fields instead of returning
// the old one.
void SealbaseFileHeader::continueFrom(const QByteArray& fileId, quint64 counter) {
    if (fileId.size() == FileIdSize)
        m_fileId = fileId;
    m_counter = counter;
    m_bytes.clear();
}

// A transaction mark of the wrong size, such as an empty one, becomes 16 zero bytes, because body
// copies a fixed length. As in continueFrom, the page read earlier is dropped.
void SealbaseFileHeader::setVersionState(quint64 counter, const QByteArray& lastTransaction, quint32 pageCount,
                                         const QByteArray& digest) {
    m_counter = counter;
    m_lastTransaction =
        lastTransaction.size() == TransactionIdSize ? lastTransaction : QByteArray(TransactionIdSize, '\0');
    m_pageCount = pageCount;
    m_digest = digest;
    m_bytes.clear();
}

Error SealbaseFileHeader::load(const QString& path, SealbaseFileHeader* out) {
    QFile file(path);
    if (!file.exists())
        return SealbaseErrors::make(SealbaseErrorIo, QStringLiteral("the database file does not exist"));
    if (!file.open(QIODevice::ReadOnly))
        return SealbaseErrors::make(SealbaseErrorIo, file.errorString());
    // A file shorter than one page yields fewer bytes here, and parse refuses it.
    return parse(file.read(Size), out);
}

// The order of the tests matters: the length comes first so that the fixed offsets can be read,
// and the version before the checksum, which format 1 lacks.
Error SealbaseFileHeader::parse(const QByteArray& bytes, SealbaseFileHeader* out) {
    if (bytes.size() < Size)
        return SealbaseErrors::make(SealbaseErrorNotADatabase, QStringLiteral("the file is shorter than its header"));
    if (std::memcmp(bytes.constData(), Magic, sizeof Magic) != 0)
        return SealbaseErrors::make(SealbaseErrorNotADatabase, QStringLiteral("the file has no database header"));
    const quint32 version = get32(bytes, OffVersion);
    if (version != FormatVersion && version != LegacyVersion)
        return SealbaseErrors::make(SealbaseErrorNotADatabase,
                                    QStringLiteral("unsupported format version %1").arg(version));
    // Damage to any field (the salt or the iterations change the key, so the key check could
    // not tell) is told here, before any key is derived.
    if (version >= FormatVersion && !sameBytes(checksumOf(bytes.left(Size)), bytes.mid(OffChecksum, 32)))
        return SealbaseErrors::make(SealbaseErrorTampered, QStringLiteral("the file header is damaged"));
    const quint32 iterations = get32(bytes, OffIterations);
    // The range is tested while the count is still unsigned; a value above the int range would
    // turn negative in the cast below.
    if (get32(bytes, OffPageSize) != PageSize || get32(bytes, OffReserve) != ReserveBytes ||
        get32(bytes, OffSaltSize) != SaltSize || nameField(bytes, OffKdfName) != KdfName ||
        nameField(bytes, OffCipherName) != CipherName || iterations < 1 || iterations > MaxIterations)
        return SealbaseErrors::make(SealbaseErrorNotADatabase, QStringLiteral("unsupported database settings"));
    SealbaseFileHeader h;
    h.m_version = static_cast<int>(version);
    h.m_iterations = static_cast<int>(iterations);
    h.m_salt = bytes.mid(OffSalt, SaltSize);
    h.m_keyCheck = bytes.mid(OffKeyCheck, MacSize);
    h.m_tag = bytes.mid(OffTag, MacSize);
    // For format 1 these stay at their defaults: empty identity, counter 0, no pages.
    if (version >= FormatVersion) {
        h.m_fileId = bytes.mid(OffFileId, FileIdSize);
        h.m_counter = get64(bytes, OffCounter);
        h.m_lastTransaction = bytes.mid(OffLastTransaction, TransactionIdSize);
        h.m_pageCount = get32(bytes, OffPageCount);
        h.m_digest = bytes.mid(OffDigest, DigestSize);
    }
    // Kept because the tag must be checked over the bytes as they were read, including those that
    // no field here represents.
    h.m_bytes = bytes.left(Size);
    *out = h;
    return {};
}

// The 64 bytes asked for are exactly one SHA-512 output, so the iterations run once for the whole
// key. This is the slow step of opening a file.
SecureBytes SealbaseFileHeader::deriveKey(const SecureBytes& password) const {
    SecureBytes key(KeySize);
    PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(m_salt.constData()), m_salt.size(), m_iterations,
                      EVP_sha512(), KeySize, key.data());
    return key;
}

// The size test comes first because mac reads the second half of the key. The result depends on
// the key alone, not on the other header fields.
bool SealbaseFileHeader::keyMatches(const SecureBytes& key) const {
    return key.size() == KeySize && sameBytes(mac(key, QByteArray(KeyCheckLabel)), m_keyCheck);
}

bool SealbaseFileHeader::isIntact(const SecureBytes& key) const {
    return key.size() == KeySize && sameBytes(mac(key, body()), m_tag);
}

// The key check goes first: a wrong key also fails the tag, and would otherwise be reported as
// damage instead of a wrong password.
Error SealbaseFileHeader::verify(const SecureBytes& key) const {
    if (!keyMatches(key))
        return SealbaseErrors::make(SealbaseErrorWrongPassword);
    if (!isIntact(key))
        return SealbaseErrors::make(SealbaseErrorTampered, QStringLiteral("the file header failed its check"));
    return {};
}

// Returns the page as read when there is one, otherwise builds it in the current format. The salt
// must already hold SaltSize bytes.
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
        std::memcpy(b.data() + OffFileId, m_fileId.constData(), FileIdSize);
        put64(b, OffCounter, m_counter);
        std::memcpy(b.data() + OffLastTransaction, m_lastTransaction.constData(), TransactionIdSize);
        put32(b, OffPageCount, m_pageCount);
        std::memcpy(b.data() + OffDigest, m_digest.constData(), DigestSize);
    }
    // Clears 64 bytes, 132 to 195, ending right before the file identity at 196.
    std::memset(b.data() + OffKeyCheck, 0, 2 * MacSize);
    // Format 1 has no checksum, so its bytes there stay as read; clearing them could change what
    // its tag covers.
    if (m_version >= FormatVersion)
        std::memset(b.data() + OffChecksum, 0, 32);
    return b;
}

// Works on a copy without the page as read, so that body builds a new one and this header stays as
// it is.
QByteArray SealbaseFileHeader::serialize(const SecureBytes& key) const {
    SealbaseFileHeader fresh = *this;
    fresh.m_bytes.clear();
    fresh.m_version = FormatVersion;
    // body copies fixed lengths, so fields that a format 1 header leaves empty are filled to full
    // size first.
    if (fresh.m_fileId.size() != FileIdSize)
        fresh.m_fileId = QByteArray(FileIdSize, '\0');
    if (fresh.m_lastTransaction.size() != TransactionIdSize)
        fresh.m_lastTransaction = QByteArray(TransactionIdSize, '\0');
    if (fresh.m_digest.size() != DigestSize)
        fresh.m_digest = emptyDigest();
    QByteArray b = fresh.body();
    const QByteArray check = mac(key, QByteArray(KeyCheckLabel));
    // Computed while key check, tag and checksum are still zero, the state in which isIntact
    // recomputes it. Inserting the key check earlier would make the tags differ.
    const QByteArray tag = mac(key, b);
    std::memcpy(b.data() + OffKeyCheck, check.constData(), MacSize);
    std::memcpy(b.data() + OffTag, tag.constData(), MacSize);
    // Comes last, because the checksum also covers the key check and the tag just inserted.
    const QByteArray sum = checksumOf(b);
    std::memcpy(b.data() + OffChecksum, sum.constData(), 32);
    return b;
}
