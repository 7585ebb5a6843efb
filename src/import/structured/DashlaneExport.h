/*
 * Gathers the record kinds of one export in a single value, each as an optional list. An instance
 * comes from loadExportFromFile(), which decodes a file, or from the default constructor followed
 * by setters. The lists are independent: no method here checks or links one against another. Eight
 * hold typed records and five hold text dictionaries, whose keys the caller has to know.
 */
#pragma once

#include "import/structured/DashlaneAddress.h"
#include "import/structured/DashlaneBankAccount.h"
#include "import/structured/DashlaneDriversLicense.h"
#include "import/structured/DashlaneEmail.h"
#include "import/structured/DashlaneIdentity.h"
#include "import/structured/DashlaneLogin.h"
#include "import/structured/DashlanePhoneNumber.h"
#include "import/structured/DashlaneSocialSecurityCard.h"
#include "platform/foundation/Error.h"
#include "import/structured/TextDictionary.h"

#include <QList>
#include <optional>

// A declaration is enough, as the reader is only taken by reference; the record headers above are
// included in full because the lists hold the records by value.
class JsonObjectReader;

// The root of a Dashlane JSON export: one array per kind of record, each none when the file
// has no such key (or null there). Five kinds are kept as text dictionaries with whatever keys
// the file holds. A default-made export has all thirteen arrays none.
class DashlaneExport {
public:
    // Public, unlike the constructors of the typed records, so an export can also be put together
    // without a file.
    DashlaneExport() = default;
    // Reads and decodes the whole file; none and the error (in `error` when given) on failure.
    static std::optional<DashlaneExport> loadExportFromFile(const QString& path, Error* error = nullptr);
    // Takes the root object of the file, not a single element as the fromJson() of the typed
    // records does.
    static DashlaneExport fromJson(const JsonObjectReader& in);

    // The getters return references into this object: they must not outlive it, and a later setter
    // call changes what they show. Test for none before use, as none (no array) and an empty list
    // are two different states.
    const std::optional<QList<DashlaneAddress>>& addresses() const { return m_addresses; }
    const std::optional<QList<DashlaneLogin>>& logins() const { return m_logins; }
    const std::optional<QList<DashlaneBankAccount>>& bankAccounts() const { return m_bankAccounts; }
    const std::optional<QList<DashlaneDriversLicense>>& driversLicenses() const { return m_driversLicenses; }
    const std::optional<QList<DashlaneEmail>>& personalEmails() const { return m_personalEmails; }
    const std::optional<QList<DashlaneIdentity>>& identities() const { return m_identities; }
    const std::optional<QList<DashlanePhoneNumber>>& phoneNumbers() const { return m_phoneNumbers; }
    const std::optional<QList<DashlaneSocialSecurityCard>>& socialSecurityCards() const {
        return m_socialSecurityCards;
    }
    // The elements of these five lists have no fixed keys, so a caller has to allow for a key that
    // is absent from a dictionary.
    const std::optional<QList<TextDictionary>>& companies() const { return m_companies; }
    const std::optional<QList<TextDictionary>>& idCards() const { return m_idCards; }
    const std::optional<QList<TextDictionary>>& creditCards() const { return m_creditCards; }
    const std::optional<QList<TextDictionary>>& websites() const { return m_websites; }
    const std::optional<QList<TextDictionary>>& passports() const { return m_passports; }

    // Each setter replaces the whole list and moves its argument in, so a caller that passes a
    // list with std::move() avoids a copy; std::nullopt sets the list back to none.
    void setAddresses(std::optional<QList<DashlaneAddress>> value) { m_addresses = std::move(value); }
    void setLogins(std::optional<QList<DashlaneLogin>> value) { m_logins = std::move(value); }
    void setBankAccounts(std::optional<QList<DashlaneBankAccount>> value) { m_bankAccounts = std::move(value); }
    void setDriversLicenses(std::optional<QList<DashlaneDriversLicense>> value) {
        m_driversLicenses = std::move(value);
    }
    void setPersonalEmails(std::optional<QList<DashlaneEmail>> value) { m_personalEmails = std::move(value); }
    void setIdentities(std::optional<QList<DashlaneIdentity>> value) { m_identities = std::move(value); }
    void setPhoneNumbers(std::optional<QList<DashlanePhoneNumber>> value) { m_phoneNumbers = std::move(value); }
    void setSocialSecurityCards(std::optional<QList<DashlaneSocialSecurityCard>> value) {
        m_socialSecurityCards = std::move(value);
    }
    void setCompanies(std::optional<QList<TextDictionary>> value) { m_companies = std::move(value); }
    void setIdCards(std::optional<QList<TextDictionary>> value) { m_idCards = std::move(value); }
    void setCreditCards(std::optional<QList<TextDictionary>> value) { m_creditCards = std::move(value); }
    void setWebsites(std::optional<QList<TextDictionary>> value) { m_websites = std::move(value); }
    void setPassports(std::optional<QList<TextDictionary>> value) { m_passports = std::move(value); }

private:
    std::optional<QList<DashlaneAddress>> m_addresses;
    std::optional<QList<DashlaneLogin>> m_logins;
    std::optional<QList<DashlaneBankAccount>> m_bankAccounts;
    std::optional<QList<DashlaneDriversLicense>> m_driversLicenses;
    std::optional<QList<DashlaneEmail>> m_personalEmails;
    std::optional<QList<DashlaneIdentity>> m_identities;
    std::optional<QList<DashlanePhoneNumber>> m_phoneNumbers;
    std::optional<QList<DashlaneSocialSecurityCard>> m_socialSecurityCards;
    // Filled from "COMPANY", "IDCARD", "PAYMENTMEANS_CREDITCARD", "PERSONALWEBSITE" and
    // "PASSPORT", in the order of these five fields.
    std::optional<QList<TextDictionary>> m_companies;
    std::optional<QList<TextDictionary>> m_idCards;
    std::optional<QList<TextDictionary>> m_creditCards;
    std::optional<QList<TextDictionary>> m_websites;
    std::optional<QList<TextDictionary>> m_passports;
};
