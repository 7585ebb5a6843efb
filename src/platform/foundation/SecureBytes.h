#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// A byte buffer for secrets (passwords, derived keys). Its memory is locked against
// swapping where the system allows it and wiped with OPENSSL_cleanse when the value is
// replaced or destroyed. Copies are explicit.
class SecureBytes {
public:
    SecureBytes() = default;
    explicit SecureBytes(std::size_t size);
    SecureBytes(const char* data, std::size_t size);
    static SecureBytes fromString(const QString& text); // UTF-8
    ~SecureBytes();

    SecureBytes(SecureBytes&& other) noexcept;
    SecureBytes& operator=(SecureBytes&& other) noexcept;
    SecureBytes(const SecureBytes&) = delete;
    SecureBytes& operator=(const SecureBytes&) = delete;
    SecureBytes clone() const;

    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // The text form; the caller owns the copy and should drop it soon.
    QString toString() const;
    bool equals(const SecureBytes& other) const; // constant time for equal sizes

    void clear();

private:
    unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
};

// Overwrites the characters of a string in place (when the string is not shared) and empties it.
void wipeString(QString& text);
void wipeBytes(QByteArray& bytes);
