/*
 * Converts a raw integer to a value kind, checking the range before the cast.
 */
#include "import/structured/OnePuxSectionValueType.h"

std::optional<OnePuxSectionValueType> onePuxSectionValueTypeFromInteger(qint64 value) {
    // The kinds run from 0 to 14 without gaps, so testing both ends is enough: 14 gives sshKey,
    // while 15 and -1 give none.
    if (value < qint64(OnePuxSectionValueType::string) || value > qint64(OnePuxSectionValueType::sshKey))
        return std::nullopt;
    return OnePuxSectionValueType(value);
}
