/*
 * Keeps secret bytes in a zeroed heap block owned by one SecureBytes at a time. Construction
 * allocates through allocateLocked; the destructor and move assignment go through clear(), which
 * wipes and frees through releaseLocked. An empty buffer is a null pointer with size 0. The free
 * functions wipe Qt's own copies of such text.
 */
#include "platform/foundation/SecureBytes.h"

#include <openssl/crypto.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
unsigned char* allocateLocked(std::size_t size) {
    if (size == 0)
        return nullptr;
    auto* p = static_cast<unsigned char*>(std::calloc(1, size));
    if (!p)
        throw std::bad_alloc();
    ::mlock(p, size); // best effort: an unprivileged process may be over its limit
    return p;
}

void releaseLocked(unsigned char* p, std::size_t size) {
    if (!p)
        return;
    // The wipe comes before munlock, so the bytes are gone before the system may swap them out,
    // and before free, after which they may not be touched.
    OPENSSL_cleanse(p, size);
    ::munlock(p, size);
    std::free(p);
}
} // namespace

SecureBytes::SecureBytes(std::size_t size) : m_data(allocateLocked(size)), m_size(size) {}

SecureBytes::SecureBytes(const char* data, std::size_t size) : SecureBytes(size) {
    if (size)
        std::memcpy(m_data, data, size);
}

SecureBytes SecureBytes::fromString(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    SecureBytes out(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    // The encoded copy lies outside locked memory, so it is wiped once its bytes are in out.
    wipeBytes(utf8);
    return out;
}

SecureBytes::~SecureBytes() {
    clear();
}

SecureBytes::SecureBytes(SecureBytes&& other) noexcept : m_data(other.m_data), m_size(other.m_size) {
    other.m_data = nullptr;
    other.m_size = 0;
}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
    // Without this check, a self-move would wipe and free the bytes it should keep.
    if (this != &other) {
        clear();
        m_data = other.m_data;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_size = 0;
    }
    return *this;
}

SecureBytes SecureBytes::clone() const {
    return SecureBytes(reinterpret_cast<const char*>(m_data), m_size);
}

QString SecureBytes::toString() const {
    return QString::fromUtf8(reinterpret_cast<const char*>(m_data), static_cast<qsizetype>(m_size));
}

bool SecureBytes::equals(const SecureBytes& other) const {
    if (m_size != other.m_size)
        return false;
    return m_size == 0 || CRYPTO_memcmp(m_data, other.m_data, m_size) == 0;
}

void SecureBytes::clear() {
    releaseLocked(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

void wipeString(QString& text) {
    // data() would detach a shared string and the wipe would hit a fresh copy, so a shared one is
    // only let go.
    if (!text.isDetached()) {
        text = QString();
        return;
    }
    if (!text.isEmpty())
        OPENSSL_cleanse(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

void wipeBytes(QByteArray& bytes) {
    if (bytes.isDetached() && !bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}
