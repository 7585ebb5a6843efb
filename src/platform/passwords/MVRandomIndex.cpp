/*
 * Turns bytes from RAND_bytes into uniform indexes below a bound. nextWord() hands out a block
 * four bytes at a time, refilling it when too little is left and wiping what it hands out; next()
 * rejects words that would skew the result.
 */
#include "platform/passwords/MVRandomIndex.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>
#include <limits>

MVRandomIndex::~MVRandomIndex() {
    OPENSSL_cleanse(m_block.data(), m_block.size());
}

bool MVRandomIndex::nextWord(quint32* word) {
    if (m_used + sizeof(quint32) > m_block.size()) {
        if (RAND_bytes(m_block.data(), int(m_block.size())) != 1)
            return false;
        m_used = 0;
    }
    std::memcpy(word, m_block.data() + m_used, sizeof(quint32));
    OPENSSL_cleanse(m_block.data() + m_used, sizeof(quint32));
    m_used += sizeof(quint32);
    return true;
}

bool MVRandomIndex::next(quint32 bound, quint32* index) {
    if (bound == 0)
        return false;
    // The largest multiple of `bound` that fits in 2^32: draws at or above it would favour
    // the low indexes.
    const quint64 range = quint64(std::numeric_limits<quint32>::max()) + 1;
    // For bound 10, 2^32 leaves remainder 6, so limit is 4294967290 and the six words from there
    // up are redrawn.
    const quint64 limit = range - range % bound;
    quint32 word = 0;
    do {
        if (!nextWord(&word))
            return false;
    } while (quint64(word) >= limit);
    *index = word % bound;
    word = 0;
    return true;
}
