#pragma once

#include "platform/passwords/MVPasswordGenerator.h"

#include <QString>

class UserDefaults;

inline const QString OLPasswordGeneratorPreviousType = QStringLiteral("OLPasswordGeneratorPreviousType");
inline const QString OLPasswordGeneratorPreviousLength = QStringLiteral("OLPasswordGeneratorPreviousLength");
inline const QString OLPasswordGeneratorPreviousDicewareWordLength =
    QStringLiteral("OLPasswordGeneratorPreviousDicewareWordLength");
inline const QString OLPasswordGeneratorExcludeSimilarCharacters =
    QStringLiteral("OLPasswordGeneratorExcludeSimilarCharacters");
inline const QString OLPasswordGeneratorPreviousDicewareLanguage =
    QStringLiteral("OLPasswordGeneratorPreviousDicewareLanguage");
inline const QString OLPasswordGeneratorAdditionalCharactersToExclude =
    QStringLiteral("OLPasswordGeneratorAdditionalCharactersToExclude");

// The generator panel's choices and their rules, without widgets: the kind of password, the
// remembered character length and word count, the length in use and its range.
struct MVPasswordGeneratorSettings {
    static constexpr int MinimumLength = 4;
    static constexpr int MaximumCharacterLength = 32;
    static constexpr int MaximumWordCount = 10;

    MVPasswordGeneratorType suggestionType = MVPasswordGeneratorTypeRandom;
    int passwordLength = 0; // characters, or words for word passwords
    int standardPasswordLength = 0;
    int dicewareWordLength = 0;
    int dicewareLanguage = 1;
    bool excludeSimilarCharacters = false;
    QString additionalCharacters;

    static bool isDicewareType(MVPasswordGeneratorType type);
    bool isDiceware() const { return isDicewareType(suggestionType); }
    int stepperMinimum() const { return MinimumLength; }
    int stepperMaximum() const { return isDiceware() ? MaximumWordCount : MaximumCharacterLength; }
    int clampedLength(int length) const;
    // The remembered length of the current kind, or the generator's default when none is.
    int rememberedLength() const;
    // The key the current kind's length is stored under.
    QString lengthKey() const;

    // Reads the stored choices; missing ones take their defaults.
    void load(const UserDefaults& defaults);
    // A new type: its remembered length comes into use.
    void setType(MVPasswordGeneratorType type);
    // A new length for the current kind, clamped into the range; it is remembered and used.
    void setLength(int length);
    // Writes type, length in use, exclude flag and extra characters.
    void store(UserDefaults& defaults) const;
};
