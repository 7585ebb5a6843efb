/*
 * Translates item category codes in both directions through one constant table, and checks
 * category numbers against fixed ranges. Both string lookups scan the table from the top, so a row
 * added there serves both. The number check does not read the table, so a new category has to be
 * added to it separately.
 */
#include "import/structured/OnePuxItemCategory.h"

namespace {
struct CategoryCode {
    OnePuxItemCategory category;
    QStringView code;
};

// Each category and each code occurs once, which makes the two lookups exact inverses.
constexpr CategoryCode categoryCodes[] = {
    {OnePuxItemCategory::loginItems, u"001"},       {OnePuxItemCategory::creditCards, u"002"},
    {OnePuxItemCategory::secureNotes, u"003"},      {OnePuxItemCategory::identities, u"004"},
    {OnePuxItemCategory::passwords, u"005"},        {OnePuxItemCategory::documents, u"006"},
    {OnePuxItemCategory::softwareLicenses, u"100"}, {OnePuxItemCategory::databases, u"102"},
    {OnePuxItemCategory::driverLicenses, u"103"},   {OnePuxItemCategory::outdoorLicenses, u"104"},
    {OnePuxItemCategory::memberships, u"105"},      {OnePuxItemCategory::passports, u"106"},
    {OnePuxItemCategory::rewardPrograms, u"107"},   {OnePuxItemCategory::socialSecurityNumbers, u"108"},
    {OnePuxItemCategory::wirelessRouters, u"109"},  {OnePuxItemCategory::servers, u"110"},
    {OnePuxItemCategory::emailAccounts, u"111"},    {OnePuxItemCategory::apiCredentials, u"112"},
    {OnePuxItemCategory::medicalRecords, u"113"},   {OnePuxItemCategory::cryptoWallet, u"115"},
};
} // namespace

std::optional<OnePuxItemCategory> onePuxItemCategoryFromString(QStringView code) {
    for (const CategoryCode& entry : categoryCodes) {
        if (entry.code == code)
            return entry.category;
    }
    return std::nullopt;
}

QString onePuxItemCategoryCode(OnePuxItemCategory category) {
    for (const CategoryCode& entry : categoryCodes) {
        if (entry.category == category)
            return entry.code.toString();
    }
    // Every declared enumerator has a row, so only a value cast from some other integer gets here.
    return {};
}

std::optional<OnePuxItemCategoryType> onePuxItemCategoryTypeFromInteger(qint64 value) {
    // These ranges cover exactly the enumerators of OnePuxItemCategoryType, so the cast below
    // yields a named one: 114 passes, 7 and 101 do not.
    const bool known = (value >= 1 && value <= 6) || value == 100 || (value >= 102 && value <= 115);
    if (!known)
        return std::nullopt;
    return OnePuxItemCategoryType(value);
}
