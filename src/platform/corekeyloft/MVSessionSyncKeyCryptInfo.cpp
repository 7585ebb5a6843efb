/*
 * Seals a 32-byte sync key under the master password into URL text, and opens such text again. For
 * sealing, the password and key are set, encrypt runs, and the strings are read from the getters.
 * For opening, two scanned halves are first merged into one payload, inputInfoFromURLString parses
 * it, the password is set, and decrypt restores the key and authorization id. Failures on both
 * paths go through fail, which records the error for the caller. A KFSyncKeyScanResult then
 * carries the opened key onward.
 */
#include "platform/corekeyloft/MVSessionSyncKeyCryptInfo.h"

#include "platform/corekeyloft/KFSyncKeyScanResult.h"

#include <QUrl>
#include <QUrlQuery>
#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>

// Sealed payload: version (1) | iterations (4, big endian) | salt (16) | check (16) | nonce (12)
// | AES-256-GCM ciphertext | tag (16). PBKDF2-HMAC-SHA512 over the master password and the salt
// gives 48 bytes: the AES key and the check value, which tells a wrong password from a damaged
// payload. The associated data is the header up to the nonce. Plaintext: key length (1) | sync
// key | authorization id.
namespace {
constexpr int SaltSize = 16;
constexpr int CheckSize = 16;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
// Comes to 37 bytes, so the nonce starts at offset 37 and the ciphertext at 49.
constexpr int HeaderSize = 1 + 4 + SaltSize + CheckSize;
// decrypt takes the iteration count from the payload itself, so these limits bound the work a
// scanned code can demand before anything in it has been verified.
constexpr quint32 MinIterations = 1000;
constexpr quint32 MaxIterations = 10'000'000;
std::atomic<quint32> g_iterations{210'000};

const QString Scheme = QStringLiteral("keyloft");
const QString VersionItem = QStringLiteral("v");
const QString FirstItem = QStringLiteral("a");
const QString SecondItem = QStringLiteral("b");

// Fills 48 bytes: 0 to 31 are the AES key and 32 to 47 the check value. Both directions use these
// offsets, so the split must not change on one side alone.
bool derive(const SecureBytes& password, const unsigned char* salt, quint32 iterations, SecureBytes* out) {
    *out = SecureBytes(32 + CheckSize);
    return PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), int(password.size()), salt, SaltSize,
                             int(iterations), EVP_sha512(), int(out->size()), out->data()) == 1;
}

QString encode(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Without the abort flag Qt skips illegal characters and returns wrong bytes. Empty text decodes
// successfully to no bytes, so a missing item is caught only by the length check in decrypt.
bool decode(const QString& text, QByteArray* out) {
    const auto result =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                                            QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    *out = *result;
    return true;
}

// An empty scheme gives a reference that starts with "//", which is the form of the merged
// payload.
QString urlString(const QString& scheme, const QString& host, const QList<QPair<QString, QString>>& items) {
    QUrl url;
    if (!scheme.isEmpty())
        url.setScheme(scheme);
    url.setHost(host);
    QUrlQuery query;
    query.setQueryItems(items);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}
} // namespace

QString MVSessionSyncKeyCryptInfo::errorDomain() {
    return QStringLiteral("MVSessionSyncKeyCryptInfoErrorDomain");
}

void MVSessionSyncKeyCryptInfo::setIterationsForTesting(quint32 iterations) {
    g_iterations = std::max(iterations, MinIterations);
}

// Returns false so that callers can fail and return in one statement. The code selects the general
// description, while the reason carries the detail.
bool MVSessionSyncKeyCryptInfo::fail(int code, const QString& reason) {
    m_success = false;
    const QString description = code == WrongPassword
                                    ? QObject::tr("Incorrect master password")
                                    : (code == EncryptionFailed ? QObject::tr("The Sync Key could not be encrypted")
                                                                : QObject::tr("The Sync Key data is damaged"));
    m_error = Error(errorDomain(), code, description, reason);
    return false;
}

bool MVSessionSyncKeyCryptInfo::encrypt() {
    // Results of an earlier run are cleared first, so a failed call leaves no old strings to be
    // shown.
    m_qrURLStrings.clear();
    m_singleURLString.clear();
    m_error = Error();
    if (m_syncKey.size() != 32 || m_password.isEmpty() || m_version != kMVSessionSyncCryptInfoVersionNumber)
        return fail(EncryptionFailed, QObject::tr("There is no Sync Key or master password to encrypt with."));
    // Read once, because the value written to the header and the one used for derivation must
    // agree even if the setting changes meanwhile.
    const quint32 iterations = g_iterations;
    QByteArray sealed(HeaderSize + NonceSize, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(sealed.data());
    bytes[0] = kMVSessionSyncCryptInfoVersionNumber;
    qToBigEndian(iterations, bytes + 1);
    unsigned char* salt = bytes + 5;
    unsigned char* nonce = bytes + HeaderSize;
    SecureBytes derived;
    // Salt and nonce are new on each call, so sealing the same key twice gives different text. GCM
    // must not see the same nonce twice under one key.
    if (RAND_bytes(salt, SaltSize) != 1 || RAND_bytes(nonce, NonceSize) != 1 ||
        !derive(m_password, salt, iterations, &derived))
        return fail(EncryptionFailed, QObject::tr("The system's cryptography failed."));
    // The check value has to be in place before the header is fed to the cipher as associated
    // data; otherwise the tag would cover other bytes than decrypt sees.
    memcpy(bytes + 5 + SaltSize, derived.data() + 32, CheckSize);

    SecureBytes plain(1 + m_syncKey.size() + m_authorizationId.size());
    plain.data()[0] = static_cast<unsigned char>(m_syncKey.size());
    memcpy(plain.data() + 1, m_syncKey.constData(), m_syncKey.size());
    if (!m_authorizationId.isEmpty())
        memcpy(plain.data() + 1 + m_syncKey.size(), m_authorizationId.constData(), m_authorizationId.size());

    QByteArray cipher(int(plain.size()) + TagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(cipher.data());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    int total = 0;
    // The update with a null output only authenticates the header. The nonce is not part of it, as
    // it enters through the initialization.
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, derived.data(), nonce) == 1 &&
              EVP_EncryptUpdate(ctx, nullptr, &len, bytes, HeaderSize) == 1 &&
              EVP_EncryptUpdate(ctx, out, &len, plain.data(), int(plain.size())) == 1;
    // Taken after the second update, so it counts ciphertext alone, and the tag lands directly
    // behind it. A plain text of 33 bytes puts the tag at offsets 33 to 48 of the buffer.
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx, out + total, &len) == 1;
    total += len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, TagSize, out + total) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return fail(EncryptionFailed, QObject::tr("The system's cryptography failed."));
    sealed.append(cipher);

    const QString version = QString::number(kMVSessionSyncCryptInfoVersionNumber);
    // With no authorization id the sealed data is 98 bytes and splits into 49 and 49; with an id
    // of 5 bytes, 103 splits into 51 and 52. The halves are encoded separately, so they must be
    // decoded before joining, not joined as text.
    const qsizetype half = sealed.size() / 2;
    m_qrURLStrings = {
        urlString(Scheme, QStringLiteral("q"), {{VersionItem, version}, {FirstItem, encode(sealed.left(half))}}),
        urlString(Scheme, QStringLiteral("r"), {{SecondItem, encode(sealed.mid(half))}})};
    m_singleURLString =
        urlString(Scheme, QStringLiteral("rescuecode"), {{VersionItem, version}, {FirstItem, encode(sealed)}});
    m_success = true;
    return true;
}

// Checks only the form of the text; no password is needed yet. On failure the returned object
// carries the error, and a later decrypt reports the same reason. The scheme is not compared,
// since the merged payload has none.
MVSessionSyncKeyCryptInfo MVSessionSyncKeyCryptInfo::inputInfoFromURLString(const QString& payload) {
    MVSessionSyncKeyCryptInfo info;
    const QUrl url(payload, QUrl::StrictMode);
    const QString host = url.host();
    const QUrlQuery query(url);
    QByteArray first;
    QByteArray second;
    const bool two = host == QLatin1String("qr");
    // The one-code form must not carry a second part, while in the "qr" form that part is decoded
    // as well.
    if (!url.isValid() || (!two && host != QLatin1String("rescuecode")) ||
        query.queryItemValue(VersionItem) != QString::number(kMVSessionSyncCryptInfoVersionNumber) ||
        !decode(query.queryItemValue(FirstItem), &first) ||
        (two && !decode(query.queryItemValue(SecondItem), &second)) || (!two && query.hasQueryItem(SecondItem))) {
        info.fail(DamagedPayload, QObject::tr("The text is not an encrypted Sync Key."));
        return info;
    }
    info.m_sealed = first + second;
    info.m_parsed = true;
    return info;
}

// Order matters: the "q" half must come first, and swapped halves give an empty string. The
// contents are not decoded here, so damage inside a half shows up only in inputInfoFromURLString
// or decrypt.
QString MVSessionSyncKeyCryptInfo::consolidateUrlStringsIntoSingleURLStringWithMergedParams(const QStringList& halves) {
    if (halves.size() != 2)
        return {};
    const QUrl first(halves.at(0), QUrl::StrictMode);
    const QUrl second(halves.at(1), QUrl::StrictMode);
    if (!first.isValid() || !second.isValid() || first.host() != QLatin1String("q") ||
        second.host() != QLatin1String("r"))
        return {};
    auto items = QUrlQuery(first).queryItems(QUrl::FullyDecoded);
    items += QUrlQuery(second).queryItems(QUrl::FullyDecoded);
    return urlString(QString(), QStringLiteral("qr"), items);
}

bool MVSessionSyncKeyCryptInfo::decrypt() {
    m_syncKey.clear();
    m_authorizationId.clear();
    // Reached when parsing failed, whose reason is kept, or when no payload was ever given.
    if (!m_parsed)
        return fail(DamagedPayload,
                    m_error ? m_error.failureReason() : QObject::tr("The text is not an encrypted Sync Key."));
    m_error = Error();
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_sealed.constData());
    // The minimum is 37 + 12 + 1 + 32 + 16 = 98 bytes. The size is tested before the first byte is
    // read, and later offsets depend on it.
    if (m_sealed.size() < HeaderSize + NonceSize + 1 + 32 + TagSize || bytes[0] != kMVSessionSyncCryptInfoVersionNumber)
        return fail(DamagedPayload, QObject::tr("The encrypted Sync Key is incomplete or from an unknown version."));
    // The cost comes from the payload, not from g_iterations, so text sealed with another setting
    // still opens.
    const quint32 iterations = qFromBigEndian<quint32>(bytes + 1);
    if (iterations < MinIterations || iterations > MaxIterations)
        return fail(DamagedPayload, QObject::tr("The encrypted Sync Key is incomplete or from an unknown version."));
    if (m_password.isEmpty())
        return fail(WrongPassword, QObject::tr("The master password does not decrypt this Sync Key."));
    SecureBytes derived;
    if (!derive(m_password, bytes + 5, iterations, &derived))
        return fail(DamagedPayload, QObject::tr("The system's cryptography failed."));
    // Compared in constant time, before any decryption. A mismatch here is reported as a wrong
    // password; a failure in the cipher step after it counts as damage.
    if (CRYPTO_memcmp(derived.data() + 32, bytes + 5 + SaltSize, CheckSize) != 0)
        return fail(WrongPassword, QObject::tr("The master password does not decrypt this Sync Key."));

    const unsigned char* nonce = bytes + HeaderSize;
    const unsigned char* cipher = nonce + NonceSize;
    // The 98-byte minimum leaves 33 here, so the length byte and the 32 key bytes are present and
    // the authorization id length below cannot be negative.
    const int cipherSize = int(m_sealed.size()) - HeaderSize - NonceSize - TagSize;
    SecureBytes plain(cipherSize);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The tag must be set before the final call, which is where it is verified. Until that
    // succeeds the decrypted bytes are unauthenticated, so nothing is copied out of plain before
    // the check on ok.
    bool ok =
        ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, derived.data(), nonce) == 1 &&
        EVP_DecryptUpdate(ctx, nullptr, &len, bytes, HeaderSize) == 1 &&
        EVP_DecryptUpdate(ctx, plain.data(), &len, cipher, cipherSize) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, TagSize, const_cast<unsigned char*>(cipher + cipherSize)) == 1 &&
        EVP_DecryptFinal_ex(ctx, plain.data() + len, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok || plain.data()[0] != 32)
        return fail(DamagedPayload, QObject::tr("The encrypted Sync Key is damaged."));
    m_syncKey = QByteArray(reinterpret_cast<const char*>(plain.data()) + 1, 32);
    m_authorizationId = QByteArray(reinterpret_cast<const char*>(plain.data()) + 33, cipherSize - 33);
    m_success = true;
    return true;
}

// After a failed run the key is left empty, which setSyncKeyUsingScanResult then rejects for its
// length.
KFSyncKeyScanResult::KFSyncKeyScanResult(const MVSessionSyncKeyCryptInfo& info)
    : m_syncKey(info.success() ? info.decryptedSyncKeyData() : QByteArray()),
      m_authorizationId(QString::fromUtf8(info.decryptedAuthorizationIdData())) {}
