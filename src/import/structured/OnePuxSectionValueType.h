#pragma once

#include <QtGlobal>

#include <optional>

// The kind of a 1PUX section field value, as the item mapping dispatches on it. 13 stands for
// no kind and 14 for an SSH key.
enum class OnePuxSectionValueType : qint64 {
    string = 0,
    concealed = 1,
    phone = 2,
    url = 3,
    menu = 4,
    totp = 5,
    ssoLogin = 6,
    email = 7,
    address = 8,
    date = 9,
    monthYear = 10,
    creditCardType = 11,
    creditCardNumber = 12,
    none = 13,
    sshKey = 14,
};

// The kind of the number `value`; none for any integer outside 0 to 14.
std::optional<OnePuxSectionValueType> onePuxSectionValueTypeFromInteger(qint64 value);
