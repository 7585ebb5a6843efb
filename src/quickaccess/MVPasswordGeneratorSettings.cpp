/*
 * Holds the generator options and moves them between memory and user defaults. Word-based and
 * character-based passwords each remember their own length, and passwordLength is the one in use
 * for the current type. The type therefore has to be set before a length is read, clamped or
 * stored.
 */
#include "quickaccess/MVPasswordGeneratorSettings.h"

#include "platform/MVPasswords.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>

bool MVPasswordGeneratorSettings::isDicewareType(MVPasswordGeneratorType type) {
    return type == MVPasswordGeneratorTypeDiceware;
}

int MVPasswordGeneratorSettings::clampedLength(int length) const {
    return std::clamp(length, stepperMinimum(), stepperMaximum());
}

// Zero or a negative number counts as nothing remembered and gives the default of the current
// kind.
int MVPasswordGeneratorSettings::rememberedLength() const {
    if (isDiceware())
        return dicewareWordLength > 0 ? dicewareWordLength : MVPasswordSuggestionDefaultLengthDiceware;
    return standardPasswordLength > 0 ? standardPasswordLength : MVPasswordSuggestionDefaultLengthRandom;
}

QString MVPasswordGeneratorSettings::lengthKey() const {
    return isDiceware() ? OLPasswordGeneratorPreviousDicewareWordLength : OLPasswordGeneratorPreviousLength;
}

void MVPasswordGeneratorSettings::load(const UserDefaults& defaults) {
    // The fallback is for absent keys; a stored value is taken as it is, even 0.
    const auto integer = [&defaults](const QString& key, int fallback) {
        return defaults.contains(key) ? int(defaults.integerForKey(key)) : fallback;
    };
    suggestionType = MVPasswordGeneratorType(integer(OLPasswordGeneratorPreviousType, MVPasswordGeneratorTypeRandom));
    standardPasswordLength = integer(OLPasswordGeneratorPreviousLength, MVPasswordSuggestionDefaultLengthRandom);
    dicewareWordLength =
        integer(OLPasswordGeneratorPreviousDicewareWordLength, MVPasswordSuggestionDefaultLengthDiceware);
    // Depends on suggestionType, which is why the type is loaded first.
    passwordLength = isDiceware() ? dicewareWordLength : standardPasswordLength;
    excludeSimilarCharacters = defaults.boolForKey(OLPasswordGeneratorExcludeSimilarCharacters);
    dicewareLanguage = integer(OLPasswordGeneratorPreviousDicewareLanguage, 1);
    additionalCharacters = defaults.stringForKey(OLPasswordGeneratorAdditionalCharactersToExclude);
}

void MVPasswordGeneratorSettings::setType(MVPasswordGeneratorType type) {
    suggestionType = type;
    // With 20 characters and 5 words remembered, and both within range, switching to words gives 5
    // and switching back gives 20.
    passwordLength = clampedLength(rememberedLength());
}

void MVPasswordGeneratorSettings::setLength(int length) {
    // The clamped length is also remembered for the current kind; the other kind's length is
    // untouched.
    passwordLength = clampedLength(length);
    (isDiceware() ? dicewareWordLength : standardPasswordLength) = passwordLength;
}

void MVPasswordGeneratorSettings::store(UserDefaults& defaults) const {
    defaults.setInteger(OLPasswordGeneratorPreviousType, suggestionType);
    // Writes the length of the current kind under its own key. The other length and the language
    // aren't written here.
    defaults.setInteger(lengthKey(), passwordLength);
    defaults.setBool(OLPasswordGeneratorExcludeSimilarCharacters, excludeSimilarCharacters);
    defaults.setString(OLPasswordGeneratorAdditionalCharactersToExclude, additionalCharacters);
}
