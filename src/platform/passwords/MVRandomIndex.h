#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>

// Uniform random indexes from the operating system's cryptographic generator (OpenSSL's
// RAND_bytes). An index below `bound` comes from a 32-bit draw; draws from the incomplete
// top range are thrown away, so every index is exactly as likely as every other (no modulo
// bias). Random bytes are fetched in blocks and wiped once used.
class MVRandomIndex {
public:
    MVRandomIndex() = default;
    ~MVRandomIndex();
    MVRandomIndex(const MVRandomIndex&) = delete;
    MVRandomIndex& operator=(const MVRandomIndex&) = delete;

    // An index in [0, bound); false when the generator failed or `bound` is 0.
    bool next(quint32 bound, quint32* index);

private:
    bool nextWord(quint32* word);

    std::array<unsigned char, 256> m_block{};
    std::size_t m_used = sizeof(m_block);
};
