/*
 * Converts between a 32-byte key and twenty list words with OpenSSL big numbers. Encoding forms
 * one number from the key and its check value, then splits it by repeated division, first into
 * four lines and then into five words each. Decoding rebuilds the number by multiplying and
 * adding, and accepts it only when the check value computed anew agrees. The vocabulary, its
 * reverse index and the line bound are built once on first use and shared; if the vocabulary is
 * unusable, all conversions return empty.
 */
#include "platform/corekeyloft/MVSessionSyncKeyRescueWords.h"

#include "platform/passwords/MVPasswordGenerator.h"

#include <QHash>

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

namespace {

struct BnFree {
    void operator()(BIGNUM* n) const { BN_clear_free(n); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
struct CtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Ctx = std::unique_ptr<BN_CTX, CtxFree>;

// Values that hold key bits come from the secure heap when there is one and are cleared when freed.
Bn newBn() {
    return Bn(BN_secure_new());
}

// The keys are in lower case because the vocabulary is, so a word must be lowered before it is
// looked up here.
const QHash<QString, int>& wordIndex() {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> map;
        const QStringList& words = MVSessionSyncKeyRescueWords::rescueWordList();
        for (int i = 0; i < words.size(); ++i)
            map.insert(words.at(i), i);
        return map;
    }();
    return index;
}

// The smallest L with L^4 >= 5 * 2^256, found by bisection between 2^64 and 2^65.
const BIGNUM* lineBound() {
    static const Bn bound = [] {
        Ctx ctx(BN_CTX_new());
        Bn target(BN_new());
        BN_set_word(target.get(), 5);
        BN_lshift(target.get(), target.get(), 256);
        Bn low(BN_new()), high(BN_new()), mid(BN_new()), power(BN_new());
        BN_one(low.get());
        BN_lshift(low.get(), low.get(), 64);
        // The start interval holds the answer: (2^64)^4 is 2^256, below 5 * 2^256, and (2^65)^4 is
        // 16 * 2^256, above it. The gap of 2^64 halves each round, so 64 rounds bring it down to
        // one.
        BN_one(high.get());
        BN_lshift(high.get(), high.get(), 65);
        // Invariant: low^4 < target <= high^4.
        for (;;) {
            BN_sub(mid.get(), high.get(), low.get());
            if (BN_is_one(mid.get()))
                break;
            BN_add(mid.get(), low.get(), high.get());
            BN_rshift1(mid.get(), mid.get());
            BN_sqr(power.get(), mid.get(), ctx.get());
            BN_sqr(power.get(), power.get(), ctx.get());
            if (BN_cmp(power.get(), target.get()) < 0)
                BN_copy(low.get(), mid.get());
            else
                BN_copy(high.get(), mid.get());
        }
        return Bn(BN_dup(high.get()));
    }();
    return bound.get();
}

// The check value of a key, 0..4.
BN_ULONG checkValue(const unsigned char* key) {
    // The label is part of the word format: with another text, most lists already written down
    // would fail their check. The terminating zero is not hashed.
    static const char label[] = "Keyloft rescue words check v1";
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_DigestInit_ex(md, EVP_sha256(), nullptr);
    EVP_DigestUpdate(md, label, sizeof label - 1);
    EVP_DigestUpdate(md, key, MVSessionSyncKeyRescueWords::KeyLength);
    EVP_DigestFinal_ex(md, digest, &length);
    EVP_MD_CTX_free(md);
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | digest[i];
    OPENSSL_cleanse(digest, sizeof digest);
    return static_cast<BN_ULONG>(value % 5);
}

// The value of a word group, or null when a word is not in the list or the group is not five words.
Bn groupValue(const QStringList& words) {
    if (words.size() != MVSessionSyncKeyRescueWords::WordsPerLine)
        return {};
    const QHash<QString, int>& index = wordIndex();
    Bn value = newBn();
    BN_zero(value.get());
    for (const QString& word : words) {
        const auto found = index.constFind(word.trimmed().toLower());
        if (found == index.constEnd())
            return {};
        // Earlier words move up one base-7776 digit before the next is added: indexes 0, 0, 0, 1,
        // 2 give 1 * 7776 + 2 = 7778.
        BN_mul_word(value.get(), MVSessionSyncKeyRescueWords::Base);
        BN_add_word(value.get(), static_cast<BN_ULONG>(found.value()));
    }
    return value;
}

} // namespace

const QStringList& MVSessionSyncKeyRescueWords::rescueWordList() {
    static const QStringList words = [] {
        QStringList list = MVPasswordGenerator::wordList(MVPasswordDicewareLanguageEnglish);
        for (QString& word : list)
            word = word.toLower();
        // Lowering comes first, so that words differing only in case count as duplicates; the
        // index could not tell them apart.
        list.removeDuplicates();
        // The numbers only work with the whole list: a shorter one would make other words.
        return list.size() == Base ? list : QStringList();
    }();
    return words;
}

QList<QStringList> MVSessionSyncKeyRescueWords::wordListFromData(const QByteArray& key) {
    const QStringList& words = rescueWordList();
    if (key.size() != KeyLength || words.isEmpty())
        return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(key.constData());
    Ctx ctx(BN_CTX_new());
    Bn number = newBn(), line = newBn();
    BN_bin2bn(bytes, KeyLength, number.get());
    // The largest result is 5 * (2^256 - 1) + 4, one less than 5 * 2^256, so four lines can hold
    // any key.
    BN_mul_word(number.get(), 5);
    BN_add_word(number.get(), checkValue(bytes));

    QList<QStringList> lines(LineCount);
    // Division yields the least significant part first, so lines and words are filled from the
    // back. BN_div leaves the quotient in `number` and the line in `line`; BN_div_word returns a
    // word index and shrinks `line`, so 7778 gives 2, then 1, then three zeros.
    for (int i = LineCount - 1; i >= 0; --i) {
        BN_div(number.get(), line.get(), number.get(), lineBound(), ctx.get());
        QStringList group(WordsPerLine);
        for (int j = WordsPerLine - 1; j >= 0; --j)
            group[j] = words.at(int(BN_div_word(line.get(), Base)));
        lines[i] = group;
    }
    return lines;
}

QByteArray MVSessionSyncKeyRescueWords::dataFromWordList(const QList<QStringList>& lines) {
    if (lines.size() != LineCount || rescueWordList().isEmpty())
        return {};
    Ctx ctx(BN_CTX_new());
    Bn number = newBn();
    BN_zero(number.get());
    for (const QStringList& words : lines) {
        Bn value = groupValue(words);
        // A line at or above the bound would carry into the line before it, and two lists could
        // then stand for one number.
        if (!value || BN_cmp(value.get(), lineBound()) >= 0)
            return {};
        BN_mul(number.get(), number.get(), lineBound(), ctx.get());
        BN_add(number.get(), number.get(), value.get());
    }
    // BN_div_word returns the remainder, the check value, and leaves the key itself in `number`.
    const BN_ULONG check = BN_div_word(number.get(), 5);
    // Four lines in range can slightly exceed 5 * 2^256, which leaves a quotient of 257 bits that
    // does not fit the key.
    if (BN_num_bits(number.get()) > KeyLength * 8)
        return {};
    QByteArray key(KeyLength, Qt::Uninitialized);
    auto* bytes = reinterpret_cast<unsigned char*>(key.data());
    // Padding keeps the leading zero bytes of a small key, so the result has its full length.
    BN_bn2binpad(number.get(), bytes, KeyLength);
    if (checkValue(bytes) != check) {
        OPENSSL_cleanse(bytes, KeyLength);
        return {};
    }
    return key;
}

bool MVSessionSyncKeyRescueWords::isValidWordGroup(const QStringList& words, int base) {
    if (base != Base || rescueWordList().isEmpty())
        return false;
    Bn value = groupValue(words);
    return value && BN_cmp(value.get(), lineBound()) < 0;
}

// An empty prefix, or one of spaces only, matches the whole vocabulary.
QStringList MVSessionSyncKeyRescueWords::completionsForPrefix(const QString& prefix) {
    QStringList found;
    const QString typed = prefix.trimmed();
    for (const QString& word : rescueWordList()) {
        if (word.startsWith(typed, Qt::CaseInsensitive))
            found.append(word);
    }
    return found;
}
