/*
 * Maps the top-level keys of a Dashlane JSON export to the thirteen lists of the root object.
 * loadExportFromFile() leaves the file and its errors to StructuredExportFile, naming
 * DashlaneExport as the type to build, while fromJson() does the mapping. Each key goes through
 * optional(), so a kind that the export lacks is no failure in itself.
 */
#include "import/structured/DashlaneExport.h"

#include "import/structured/JsonObjectReader.h"
#include "import/structured/StructuredExportFile.h"

std::optional<DashlaneExport> DashlaneExport::loadExportFromFile(const QString& path, Error* error) {
    return StructuredExportFile::load<DashlaneExport>(path, error);
}

DashlaneExport DashlaneExport::fromJson(const JsonObjectReader& in) {
    DashlaneExport record;
    // The decoding step is passed as a member pointer, not called, because there may be no array
    // to decode.
    record.m_addresses = in.optional(u"ADDRESS", &JsonValueReader::records<DashlaneAddress>);
    record.m_logins = in.optional(u"AUTHENTIFIANT", &JsonValueReader::records<DashlaneLogin>);
    record.m_bankAccounts = in.optional(u"BANKSTATEMENT", &JsonValueReader::records<DashlaneBankAccount>);
    record.m_driversLicenses = in.optional(u"DRIVERLICENCE", &JsonValueReader::records<DashlaneDriversLicense>);
    record.m_personalEmails = in.optional(u"EMAIL", &JsonValueReader::records<DashlaneEmail>);
    record.m_identities = in.optional(u"IDENTITY", &JsonValueReader::records<DashlaneIdentity>);
    record.m_phoneNumbers = in.optional(u"PHONE", &JsonValueReader::records<DashlanePhoneNumber>);
    record.m_socialSecurityCards =
        in.optional(u"SOCIALSECURITYSTATEMENT", &JsonValueReader::records<DashlaneSocialSecurityCard>);
    // From here on the kinds have no class of their own, so their elements are read as text
    // dictionaries.
    record.m_companies = in.optional(u"COMPANY", &JsonValueReader::textDictionaries);
    record.m_idCards = in.optional(u"IDCARD", &JsonValueReader::textDictionaries);
    record.m_creditCards = in.optional(u"PAYMENTMEANS_CREDITCARD", &JsonValueReader::textDictionaries);
    record.m_passports = in.optional(u"PASSPORT", &JsonValueReader::textDictionaries);
    record.m_websites = in.optional(u"PERSONALWEBSITE", &JsonValueReader::textDictionaries);
    return record;
}
