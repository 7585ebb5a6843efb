/*
 * Imports a Dashlane JSON export as entries sorted into categories. `importFile` decodes the whole
 * file before it opens a transaction, so a file that does not decode posts its error and saves
 * nothing. `importExport` then walks the lists in a fixed order. Records with known members go
 * through `saveTypedEntry`, which drops empty texts; records with free keys are turned into fields
 * directly, which keeps them.
 */
#include "import/structured/OLDashlaneImportOperation.h"

#include "import/structured/DashlaneExport.h"
#include "import/ImportCategory.h"
#include "platform/foundation/Logging.h"

#include <QCoreApplication>

namespace {
// An absent list reads as an empty one, so callers can loop and count without a test. The result
// refers to the list inside the optional, which must outlive its use, or to a static that stays
// alive.
template <class T> const QList<T>& listOf(const std::optional<QList<T>>& list) {
    static const QList<T> empty;
    return list ? *list : empty;
}

QString orText(const QString& text, const QString& fallback) {
    return text.isEmpty() ? fallback : text;
}

// The label alone for the first record of a list, then the label and the record's position.
QString numbered(const QString& label, qsizetype index) {
    // `index` counts from 0 and the label from 1: index 0 gives "Passport", index 1 gives
    // "Passport 2".
    return index == 0 ? label : label + u' ' + QString::number(index + 1);
}
} // namespace

OLDashlaneImportOperation::OLDashlaneImportOperation(const QUrl& importURL) : ImportOperationBase(importURL) {
    setName(operationName());
}

QString OLDashlaneImportOperation::operationName() const {
    return QCoreApplication::translate("OLDashlaneImportOperation", "Impoort Dashlane JSON");
}

// The name goes in only through the type looked up for it, so the label chosen by the caller
// decides which type the field gets.
DMFieldPtr OLDashlaneImportOperation::fieldForValue(const QString& value, const QString& name) {
    auto field = DMFieldPtr::create(DMType::typeWithName(name));
    field->setValue(value);
    return field;
}

void OLDashlaneImportOperation::importFile() {
    Error error;
    const std::optional<DashlaneExport> data = DashlaneExport::loadExportFromFile(importURL().toLocalFile(), &error);
    // Leaves before the total is posted and the transaction begins, so there is nothing to undo.
    if (!data) {
        qCWarning(lcImport, "Unable to decode Dashlane JSON data, perhaps the format has changed? Error: %s",
                  qUtf8Printable(error.toString()));
        return postError(error);
    }
    // Counts records, not fields: `importExport` saves one entry for each. A list added there must
    // be added to this sum too, or the maximum will be too low.
    const qsizetype total = listOf(data->logins()).size() + listOf(data->addresses()).size() +
                            listOf(data->bankAccounts()).size() + listOf(data->driversLicenses()).size() +
                            listOf(data->personalEmails()).size() + listOf(data->identities()).size() +
                            listOf(data->phoneNumbers()).size() + listOf(data->socialSecurityCards()).size() +
                            listOf(data->companies()).size() + listOf(data->passports()).size() +
                            listOf(data->idCards()).size() + listOf(data->creditCards()).size() +
                            listOf(data->websites()).size();
    postMaximum(float(total));
    // Every save in `importExport` falls between begin and commit, and completion is posted only
    // after the commit.
    beginTransaction();
    importExport(*data);
    commitTransaction();
    postCompleted();
    reportStatistics(StatisticsAction);
}

// Makes one entry from a fixed table of labels and texts. Labels are translated here, except those
// marked `fixed`, which stay as written in every language. The entry is saved even when all its
// texts are empty and it has no fields.
void OLDashlaneImportOperation::saveTypedEntry(const DMCategoryPtr& category, const QString& name,
                                               std::initializer_list<LabelledText> fields) {
    auto entry = DMEntryPtr::create();
    entry->setName(name);
    for (const LabelledText& field : fields)
        if (!field.text.isEmpty())
            entry->addFieldObject(
                fieldForValue(field.text, field.fixed ? QString::fromLatin1(field.label) : tr(field.label)));
    saveEntry(*entry, category);
}

void OLDashlaneImportOperation::importExport(const DashlaneExport& data) {
    const QString untitled = tr("Untitled");

    // This category is looked up even when the file has no logins, unlike those of companies and
    // passports below.
    const DMCategoryPtr logins = DMCategory::categoryWithName(tr("Logins"));
    // A login without a title is named after its domain, and one without either is "Untitled". An
    // absent note becomes an empty text, which `saveTypedEntry` drops, so absent and empty notes
    // end up the same.
    for (const DashlaneLogin& login : listOf(data.logins()))
        saveTypedEntry(logins, orText(login.title(), orText(login.domain(), untitled)),
                       {{"Email", login.email()},
                        {"Username", login.login()},
                        {"Password", login.password()},
                        {"Website", login.domain()},
                        {"Note", login.note().value_or(QString())}});

    const DMCategoryPtr addresses = DMCategory::categoryWithName(tr("Addresses"));
    for (const DashlaneAddress& address : listOf(data.addresses()))
        saveTypedEntry(addresses, orText(address.addressName(), untitled),
                       {{"Receiver", address.receiver()},
                        {"Street", address.addressFull()},
                        {"City", address.city()},
                        {"State", address.state()},
                        {"Country", address.country()},
                        {"Zipcode", address.zipcode()}});

    const DMCategoryPtr bankAccounts = DMCategory::categoryWithName(tr("Bank Accounts"));
    for (const DashlaneBankAccount& account : listOf(data.bankAccounts()))
        saveTypedEntry(bankAccounts, orText(account.name(), untitled),
                       {{"Routing Number", account.routingNumber()},
                        {"Identifier", account.identifier()},
                        {"Account Number", account.number()},
                        {"Account Owner", account.owner()},
                        {"Note", account.personalNote().value_or(QString())}});

    // Not translated, unlike the other category names here. Licenses, emails, identities and phone
    // numbers share it, and so do the lists further down that have no category of their own.
    const DMCategoryPtr identity = DMCategory::categoryWithName(QStringLiteral("Identity"));
    const QString driversLicense = tr("Driver's License");
    // The state comes before the label when there is one: "Texas" gives "Texas Driver's License".
    for (const DashlaneDriversLicense& license : listOf(data.driversLicenses()))
        saveTypedEntry(identity, license.state().isEmpty() ? driversLicense : license.state() + u' ' + driversLicense,
                       {{"Date of Birth", license.dateOfBirth()},
                        {"Delivery Date", license.deliveryDate()},
                        {"Expire Date", license.expireDate()},
                        {"Full Name", license.fullName().value_or(QString())},
                        {"License Number", license.number()},
                        {"Note", license.personalNote().value_or(QString())},
                        {"Sex", license.sex().value_or(QString())},
                        {"State", license.state()}});
    // Only the address is read from these records, so entries are named by position: "Personal
    // Email", then "Personal Email 2".
    const QList<DashlaneEmail>& emails = listOf(data.personalEmails());
    for (qsizetype i = 0; i < emails.size(); ++i)
        saveTypedEntry(identity, numbered(tr("Personal Email"), i), {{"Email", emails.at(i).email()}});
    // The full name serves twice, as the entry's name and as a field; without it the entry is
    // "Untitled" and the field is dropped.
    for (const DashlaneIdentity& person : listOf(data.identities()))
        saveTypedEntry(identity, orText(person.fullName().value_or(QString()), untitled),
                       {{"Date of Birth", person.dateOfBirth()},
                        {"Date of Birth Area", person.dateOfBirthArea().value_or(QString())},
                        {"Full Name", person.fullName().value_or(QString())},
                        {"Place of Birth", person.placeOfBirth()},
                        {"Pseudo", person.pseudo()}});
    // The entry takes the two names only when both are filled; otherwise it is called "Phone
    // Number". The `true` marks both labels as fixed.
    for (const DashlanePhoneNumber& phone : listOf(data.phoneNumbers()))
        saveTypedEntry(identity,
                       phone.nameOne().isEmpty() || phone.nameTwo().isEmpty()
                           ? tr("Phone Number")
                           : phone.nameOne() + u' ' + phone.nameTwo(),
                       {{"Phone Number", phone.number(), true}, {"Phone Type", phone.type(), true}});

    // The fallback name here is the kind of card rather than "Untitled".
    const DMCategoryPtr socialSecurity = DMCategory::categoryWithName(tr("Social Security"));
    for (const DashlaneSocialSecurityCard& card : listOf(data.socialSecurityCards()))
        saveTypedEntry(socialSecurity, orText(card.fullName().value_or(QString()), tr("Social Security Card")),
                       {{"Date of Birth", card.dateOfBirth().value_or(QString())},
                        {"Note", card.personalNote().value_or(QString())},
                        {"Sex", card.sex().value_or(QString())},
                        {"Number", card.number()},
                        {"Full Name", card.fullName().value_or(QString())}});

    // Records of whatever keys the file holds: every key is a field, labelled as the file
    // spells it, also when its text is empty.
    struct DictionaryList {
        // A reference, not a copy, so the list must stay alive until the loop below is done.
        const QList<TextDictionary>& records;
        // QT_TRANSLATE_NOOP only marks the text for the translators; `tr` in the loop does the
        // translation.
        const char* entryName;
        std::optional<ImportCategory> ownCategory; // requested only when the list has records
    };
    // The order of the rows is the order of saving. A row with `std::nullopt` puts its entries
    // under Identity.
    DictionaryList lists[] = {
        {listOf(data.companies()), QT_TRANSLATE_NOOP("Import", "Company"), ImportCategory(tr("Companies"))},
        {listOf(data.passports()), QT_TRANSLATE_NOOP("Import", "Passport"), ImportCategory(tr("Passports"))},
        {listOf(data.idCards()), QT_TRANSLATE_NOOP("Import", "ID Card"), std::nullopt},
        {listOf(data.creditCards()), QT_TRANSLATE_NOOP("Import", "Credit Card"), std::nullopt},
        {listOf(data.websites()), QT_TRANSLATE_NOOP("Import", "Website"), std::nullopt},
    };
    for (DictionaryList& list : lists) {
        // Numbering starts again with each list, so the first company and the first passport both
        // go without a number.
        for (qsizetype i = 0; i < list.records.size(); ++i) {
            auto entry = DMEntryPtr::create();
            entry->setName(numbered(tr(list.entryName), i));
            const TextDictionary& record = list.records.at(i);
            // Skips `saveTypedEntry` because that would drop empty texts and translate the keys.
            for (auto it = record.begin(); it != record.end(); ++it)
                entry->addFieldObject(fieldForValue(it.value(), it.key()));
            saveEntry(*entry, list.ownCategory ? list.ownCategory->get() : identity);
        }
    }
}
