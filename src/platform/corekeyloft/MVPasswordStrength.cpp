/*
 * Rates a password with the zxcvbn library and turns its entropy estimate into a score and one
 * short warning. The full evaluation does the work, and the dictionary form only repackages its
 * score and warning.
 */
#include "platform/corekeyloft/MVPasswordStrength.h"

#include "platform/foundation/SecureBytes.h"

#include <zxcvbn.h>

#include <cmath>
#include <cstring>

// A value on a boundary belongs to the higher band. For example, 20 bits are about 10^6.02 guesses
// and score 2, while 34 bits are about 10^10.2 and score 4.
int MVPasswordStrength::scoreForEntropy(double bits) {
    // Estimated guesses = 2^bits; the bands are 10^3, 10^6, 10^8 and 10^10 guesses.
    const double log10Guesses = bits * std::log10(2.0);
    if (log10Guesses < 3)
        return 0;
    if (log10Guesses < 6)
        return 1;
    if (log10Guesses < 8)
        return 2;
    if (log10Guesses < 10)
        return 3;
    return 4;
}

MVPasswordStrength::Result MVPasswordStrength::evaluate(const QString& password) const {
    Result result;
    if (password.isEmpty()) {
        result.warning = tr("Add another word or two. Uncommon words are better.");
        return result;
    }
    // A NUL-terminated copy in wiped memory for the C library.
    SecureBytes text = SecureBytes::fromString(password);
    // One byte more than the text: "abc" takes 4 bytes, with the zero at index 3.
    SecureBytes terminated(text.size() + 1);
    std::memcpy(terminated.data(), text.data(), text.size());
    terminated.data()[text.size()] = 0;

    ZxcMatch_t* info = nullptr;
    result.entropyBits = ZxcvbnMatch(reinterpret_cast<const char*>(terminated.data()), nullptr, &info);
    result.score = scoreForEntropy(result.entropyBits);

    // The warning names the kind of the longest weak part.
    int longestType = -1;
    int longestLength = 0;
    for (const ZxcMatch_t* match = info; match; match = match->Next) {
        // Strictly greater, so the first of several equally long parts decides the warning.
        if (match->Length > longestLength) {
            longestLength = match->Length;
            // The library adds this flag to the type of a part that occurs more than once; left
            // in, the value would match no case below.
            longestType = int(match->Type) & ~int(MULTIPLE_MATCH);
        }
    }
    // The list belongs to the caller and must be freed here, before either return below.
    ZxcvbnFreeInfo(info);

    if (result.score > 3)
        return result;
    switch (longestType) {
    case DICTIONARY_MATCH:
    case DICT_LEET_MATCH:
    case USER_MATCH:
    case USER_LEET_MATCH:
        result.warning = tr("This is similar to a commonly used password.");
        break;
    case SPATIAL_MATCH:
        result.warning = tr("Short keyboard patterns are easy to guess.");
        break;
    case REPEATS_MATCH:
        result.warning = tr("Repeats like \"aaa\" are easy to guess.");
        break;
    case SEQUENCE_MATCH:
        result.warning = tr("Sequences like abc or 6543 are easy to guess.");
        break;
    case DATE_MATCH:
    case YEAR_MATCH:
        result.warning = tr("Dates are often easy to guess.");
        break;
    // Reached for other kinds of part, and for -1 when the list was empty.
    default:
        result.warning = tr("Add another word or two. Uncommon words are better.");
        break;
    }
    return result;
}

QVariantMap MVPasswordStrength::strengthOfPassword(const QString& password) const {
    const Result result = evaluate(password);
    return {{MVPasswordStrengthScoreKey, result.score}, {MVPasswordStrengthWarningTextKey, result.warning}};
}
