#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The generator types, as the generator panel's type pop-up tags them and the settings store
// them; a stored number that names no type is kept as it is (and generates nothing).
enum MVPasswordGeneratorType : int {
    MVPasswordGeneratorTypeRandom = 1,           // letters, digits and symbols
    MVPasswordGeneratorTypeLettersAndDigits = 2, // letters and digits
    MVPasswordGeneratorTypeDigits = 3,           // digits only (a PIN)
    MVPasswordGeneratorTypeDiceware = 4,         // words from a word list
};

// The word-list languages, as the language pop-up tags them.
enum MVPasswordDicewareLanguage {
    MVPasswordDicewareLanguageEnglish = 1,
    MVPasswordDicewareLanguageGerman = 2,
    MVPasswordDicewareLanguagePortuguese = 3,
};

inline constexpr int MVPasswordSuggestionDefaultLengthRandom = 16;
inline constexpr int MVPasswordSuggestionDefaultLengthDiceware = 5;
// Longer requests give no password.
inline constexpr int MVPasswordSuggestionMaximumLength = 1024;

inline const QString MVPasswordGeneratedNotification = QStringLiteral("MVPasswordGeneratedNotification");
inline const QString MVPasswordGeneratedLengthKey = QStringLiteral("MVPasswordGeneratedLengthKey");
inline const QString MVPasswordGeneratedSetSizeKey = QStringLiteral("MVPasswordGeneratedSetSizeKey");
inline const QString MVPasswordGeneratedExcludeKey = QStringLiteral("MVPasswordGeneratedExcludeKey");
inline const QString MVPasswordGeneratedTypeKey = QStringLiteral("MVPasswordGeneratedTypeKey");

// Makes passwords of random characters or random words, every choice drawn uniformly from
// the cryptographic generator.
//
// Character passwords draw every character from the union of the type's character sets,
// less the excluded characters; when the length leaves room, each set that still has a
// character appears at least once (a draw that misses one is thrown away and made again, so
// every password that meets the rule is equally likely). Word passwords join words of the
// language's list with the first of "-", ".", "_" and " " that is not excluded; words that
// hold an excluded character or the separator are left out of the list.
//
// The generated-password notification, when asked for, tells only sizes and the type, never
// the password.
class MVPasswordGenerator {
public:
    MVPasswordGenerator(MVPasswordGeneratorType type, int length, bool excludeSimilar = false,
                        int dicewareLanguage = MVPasswordDicewareLanguageEnglish,
                        const QString& additionalCharsToExclude = QString());

    // Look-alike characters that excludeSimilarCharacters leaves out.
    static QString similarCharacters();
    // The character sets of a character type, before exclusions; empty for other types.
    static QStringList characterSetsForType(MVPasswordGeneratorType type);
    // The words of a language's list; empty for an unknown language.
    static const QStringList& wordList(int dicewareLanguage);

    MVPasswordGeneratorType type() const { return m_type; }
    int length() const { return m_length; }
    bool excludeSimilarCharacters() const { return m_excludeSimilar; }
    void setExcludeSimilarCharacters(bool on) { m_excludeSimilar = on; }
    int dicewareLanguage() const { return m_language; }
    QString additionalCharsToExclude() const { return m_additional; }
    bool dispatchGeneratedNotification() const { return m_dispatch; }
    void setDispatchGeneratedNotification(bool on) { m_dispatch = on; }

    // The character sets in use: those of the type less every excluded character, empty
    // sets dropped.
    QStringList effectiveCharacterSets() const;
    // How many characters or words each choice is made from.
    int setSize() const;

    // A new password, or a null string when the options allow none (unknown type or
    // language, a length below 1 or above the maximum, every character excluded) or the
    // random generator failed.
    QString generate() const;

private:
    bool isExcluded(QChar c) const;
    QString generateCharacters() const;
    QString generateWords() const;
    QChar separator() const;
    QList<QString> availableWords() const;
    void postGenerated(int setSize) const;

    MVPasswordGeneratorType m_type;
    int m_length;
    bool m_excludeSimilar;
    int m_language;
    QString m_additional;
    bool m_dispatch = false;
};
