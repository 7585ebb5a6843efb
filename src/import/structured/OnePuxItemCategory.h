#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The category codes of 1PUX items. OnePuxItemCategory is the code string of "categoryUuid";
// OnePuxItemCategoryType the same code as a number, the form in which the import looks up
// category names and icons. They differ: "114" is only a OnePuxItemCategoryType, "101" neither.
enum class OnePuxItemCategory {
    loginItems,
    creditCards,
    secureNotes,
    identities,
    passwords,
    documents,
    softwareLicenses,
    databases,
    driverLicenses,
    outdoorLicenses,
    memberships,
    passports,
    rewardPrograms,
    socialSecurityNumbers,
    wirelessRouters,
    servers,
    emailAccounts,
    apiCredentials,
    medicalRecords,
    cryptoWallet,
};

enum class OnePuxItemCategoryType : qint64 {
    loginItems = 1,
    creditCards = 2,
    secureNotes = 3,
    identities = 4,
    passwords = 5,
    documents = 6,
    softwareLicenses = 100,
    databases = 102,
    driverLicenses = 103,
    outdoorLicenses = 104,
    memberships = 105,
    passports = 106,
    rewardPrograms = 107,
    socialSecurityNumbers = 108,
    wirelessRouters = 109,
    servers = 110,
    emailAccounts = 111,
    apiCredentials = 112,
    medicalRecords = 113,
    sshKeys = 114,
    cryptoWallet = 115,
};

// The category whose code string is exactly `code` ("001"; "1" and "01" match nothing).
std::optional<OnePuxItemCategory> onePuxItemCategoryFromString(QStringView code);
// The code string of `category`, three digits.
QString onePuxItemCategoryCode(OnePuxItemCategory category);

// The category type of the number `value`: one of 1 to 6, 100 or 102 to 115; otherwise none.
std::optional<OnePuxItemCategoryType> onePuxItemCategoryTypeFromInteger(qint64 value);
inline qint64 onePuxItemCategoryTypeValue(OnePuxItemCategoryType type) {
    return qint64(type);
}
