#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The sync key as twenty words in four lines of five, from the 7776-word English list of the
// diceware package.
//
// The twenty words are one number N in mixed radix: each line is a value below LineBound (its five
// words are base-7776 digits, the first word the most significant) and the first line is the most
// significant line. N = 5 * K + c, where K is the 256-bit key and c = check(K) in 0..4, a value
// taken from SHA-256 of the key. LineBound is the smallest integer whose fourth power reaches
// 5 * 2^256, so every key has exactly one word list.
//
// A line is a valid word group when its five words are in the list and its value is below
// LineBound (about 3 % of all five-word groups are not). A whole list is a key only when its value
// splits into a key below 2^256 and that key's own check value: a random wrong word passes both
// tests in about one case in five, against two in three for a per-line range check alone.
class MVSessionSyncKeyRescueWords {
public:
    static constexpr int Base = 7776;
    static constexpr int LineCount = 4;
    static constexpr int WordsPerLine = 5;
    static constexpr int KeyLength = 32;

    // The vocabulary in list order; empty when the word list could not be read.
    static const QStringList& rescueWordList();
    // 4 lines of 5 words for a 32-byte key; empty for any other length.
    static QList<QStringList> wordListFromData(const QByteArray& key);
    // The 32-byte key of a 4 x 5 word list; empty when the list is not one made from a key.
    // Words are matched without regard to case and surrounding spaces.
    static QByteArray dataFromWordList(const QList<QStringList>& lines);
    // Whether five words form a valid word group; base must be 7776.
    static bool isValidWordGroup(const QStringList& words, int base);
    // The list words that begin with a prefix, in list order (case-insensitive).
    static QStringList completionsForPrefix(const QString& prefix);
};
