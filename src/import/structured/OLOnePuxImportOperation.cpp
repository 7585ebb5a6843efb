/*
 * Unpacks an archive to disk, decodes its two JSON members and turns each item into a saved entry.
 * main() reports the statistics action and hands over to the base class; importFile() then does
 * the work in a fixed order: leftovers out, folders made, archive unpacked, both members decoded,
 * items saved in one transaction, folder removed. m_unzipURL and m_archiveFilesURL carry the paths
 * of the run to importItems() and cleanUpFiles(), so they must be set before either is called.
 * Category codes go from text to number in categoryCodeValue() and from there to a name and icon
 * through one table.
 */
#include "import/structured/OLOnePuxImportOperation.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/foundation/Logging.h"
#include "import/structured/OnePuxExportAttributes.h"
#include "import/structured/OnePuxExportData.h"
#include "import/structured/OnePuxItemCategory.h"
#include "import/structured/OnePuxItemMapping.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace {
// The name is the untranslated source text, and localizedNameForCategoryType() translates it at
// each call, so the table itself can stay constant.
struct CategoryLook {
    OnePuxItemCategoryType type;
    const char* name;
    const char* icon;
};

// Rows are found by type, so their order does not matter, but a type must appear once because the
// first match wins. A type without a row is filed under the untitled look.
constexpr CategoryLook categoryLooks[] = {
    {OnePuxItemCategoryType::loginItems, QT_TRANSLATE_NOOP("Import", "Login Items"), "icon_shield.png"},
    {OnePuxItemCategoryType::creditCards, QT_TRANSLATE_NOOP("Import", "Credit Cards"), "icon_creditcard.png"},
    {OnePuxItemCategoryType::secureNotes, QT_TRANSLATE_NOOP("Import", "Secure Notes"), "icon_notepad.png"},
    {OnePuxItemCategoryType::identities, QT_TRANSLATE_NOOP("Import", "Identities"), "icon_id_profile.png"},
    {OnePuxItemCategoryType::passwords, QT_TRANSLATE_NOOP("Import", "Passwords"), "icon_computer_terminal.png"},
    {OnePuxItemCategoryType::documents, QT_TRANSLATE_NOOP("Import", "Documents"), "icon_professional_landscape.png"},
    {OnePuxItemCategoryType::softwareLicenses, QT_TRANSLATE_NOOP("Import", "Software Licenses"),
     "icon_computer_license.png"},
    {OnePuxItemCategoryType::databases, QT_TRANSLATE_NOOP("Import", "Databases"), "icon_computer_database.png"},
    {OnePuxItemCategoryType::driverLicenses, QT_TRANSLATE_NOOP("Import", "Driver Licenses"), "icon_id_dogtag.png"},
    {OnePuxItemCategoryType::outdoorLicenses, QT_TRANSLATE_NOOP("Import", "Outdoor Licenses"),
     "icon_sports_hunting.png"},
    {OnePuxItemCategoryType::memberships, QT_TRANSLATE_NOOP("Import", "Memberships"), "icon_id_badge.png"},
    {OnePuxItemCategoryType::passports, QT_TRANSLATE_NOOP("Import", "Passports"), "icon_id_passport.png"},
    {OnePuxItemCategoryType::rewardPrograms, QT_TRANSLATE_NOOP("Import", "Reward Programs"), "icon_creditcard_vip.png"},
    {OnePuxItemCategoryType::socialSecurityNumbers, QT_TRANSLATE_NOOP("Import", "Social Security Numbers"),
     "icon_socialsecurity.png"},
    {OnePuxItemCategoryType::wirelessRouters, QT_TRANSLATE_NOOP("Import", "Wireless Routers"),
     "icon_computer_wifirouter.png"},
    {OnePuxItemCategoryType::servers, QT_TRANSLATE_NOOP("Import", "Servers"), "icon_computer_servers.png"},
    {OnePuxItemCategoryType::emailAccounts, QT_TRANSLATE_NOOP("Import", "Email Accounts"), "icon_email.png"},
    {OnePuxItemCategoryType::apiCredentials, QT_TRANSLATE_NOOP("Import", "API Credentials"),
     "icon_computer_jenkins.png"},
    {OnePuxItemCategoryType::medicalRecords, QT_TRANSLATE_NOOP("Import", "Medical Records"), "icon_medical_chart.png"},
    {OnePuxItemCategoryType::sshKeys, QT_TRANSLATE_NOOP("Import", "SSH Keys"), "icon_computer_gpg.png"},
    {OnePuxItemCategoryType::cryptoWallet, QT_TRANSLATE_NOOP("Import", "Crypto Wallets"), "icon_finance_wallet.png"},
};
// Kept out of the table, so its type is never compared with a code; only the name and icon are
// used.
const CategoryLook untitledLook{OnePuxItemCategoryType(0), QT_TRANSLATE_NOOP("Import", "Untitled Category"),
                                "icon_folder.png"};

// Name and icon are both taken from the row found here, so the two cannot disagree for a code. The
// reference is to static data and stays valid after the call.
const CategoryLook& lookForCode(qint64 code) {
    for (const CategoryLook& look : categoryLooks)
        if (onePuxItemCategoryTypeValue(look.type) == code)
            return look;
    return untitledLook;
}
} // namespace

OLOnePuxImportOperation::OLOnePuxImportOperation(const QUrl& importURL) : ImportOperationBase(importURL) {
    // A virtual call in a constructor runs this class's own operationName(), so an override in a
    // subclass would not supply the name.
    setName(operationName());
}

QString OLOnePuxImportOperation::operationName() const {
    return QCoreApplication::translate("OLOnePuxImportOperation", "Import 1Password 1PUX");
}

QString OLOnePuxImportOperation::localizedNameForCategoryType(qint64 code) {
    return tr(lookForCode(code).name);
}

QString OLOnePuxImportOperation::iconNameForCategoryType(qint64 code) {
    return QString::fromLatin1(lookForCode(code).icon);
}

// Reading stops at the first character that is not an ASCII digit: " 004" gives 4, "-12x" gives
// -12 and "x1" gives 0. Leading zeros carry no meaning, so the text "004" and the number 4 name
// the same category.
qint64 OLOnePuxImportOperation::categoryCodeValue(const QString& categoryUuid) {
    qsizetype i = 0;
    while (i < categoryUuid.size() && categoryUuid.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < categoryUuid.size() && (categoryUuid.at(i) == u'+' || categoryUuid.at(i) == u'-'))
        negative = categoryUuid.at(i++) == u'-';
    // Codes have three digits; a longer number saturates and names no category.
    const qint64 limit = std::numeric_limits<qint64>::max() / 10 - 1;
    // The sum cannot overflow: a value is multiplied only while it is at most `limit`, and limit *
    // 10 + 9 is still below the largest qint64.
    qint64 value = 0;
    for (; i < categoryUuid.size() && categoryUuid.at(i) >= u'0' && categoryUuid.at(i) <= u'9'; ++i)
        value = value > limit ? limit : value * 10 + (categoryUuid.at(i).unicode() - u'0');
    return negative ? -value : value;
}

void OLOnePuxImportOperation::main() {
    reportStatistics(StatisticsAction); // before anything can fail
    ImportOperationBase::main();
}

// The name is the same for every run, which is how removeLeftovers() can find what an earlier
// process left.
QString OLOnePuxImportOperation::unpackingFolderPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Unpacked 1PUX");
}

// This empties the parent folder that all runs share, so it must not be called while another
// import is unpacking. The link test comes first because exists() follows a link and is false for
// a dangling one. A failure is only logged here; importFile() then stops, since mkdir() refuses a
// folder that still exists.
void OLOnePuxImportOperation::removeLeftovers() {
    const QString path = unpackingFolderPath();
    const QFileInfo info(path);
    // removeRecursively() deletes links themselves, never what they point at.
    if (info.isSymLink() ? !QFile::remove(path) : (info.exists() && !QDir(path).removeRecursively()))
        qCWarning(lcImport, "Error deleting what an earlier 1pux import left unpacked: %s", qUtf8Printable(path));
}

void OLOnePuxImportOperation::importFile() {
    constexpr QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    removeLeftovers();
    const QString parent = unpackingFolderPath();
    // A fresh UUID gives each run a path of its own below the shared parent.
    const QString unzipPath = parent + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_unzipURL = QUrl::fromLocalFile(unzipPath);
    // Both folders are new and ours: nobody else can list or read what is unpacked.
    if (!QDir().mkdir(parent, ownerOnly) || !QDir().mkdir(unzipPath, ownerOnly)) {
        const Error error(QStringLiteral("FileSystemErrorDomain"), 1,
                          tr("The folder for the archive's contents could not be created."), unzipPath);
        qCWarning(lcImport, "Error creating a folder in application support to unzip the 1pux archive contents: %s",
                  qUtf8Printable(error.toString()));
        // Nothing is unpacked yet, so there is nothing to clean. If only the second mkdir()
        // failed, the empty parent stays until the next removeLeftovers().
        return dispatchError(error, false);
    }
    // From here the folder goes in every outcome, an exception included.
    struct Cleanup {
        // Null once a path has taken over the cleaning itself; the destructor then does nothing.
        // It acts when importFile() is left without that, as by an exception from importItems().
        OLOnePuxImportOperation* operation;
        ~Cleanup() {
            if (operation)
                operation->cleanUpFiles();
        }
    } cleanup{this};

    Error error;
    if (!ZipArchiveExtractor(m_limits).extractAll(importURL().toLocalFile(), unzipPath, &error)) {
        qCWarning(lcImport, "Error unzipping the 1pux archive to the destination folder: %s",
                  qUtf8Printable(error.toString()));
        // dispatchError() cleans up on this path, so the guard is switched off to avoid a second
        // pass.
        cleanup.operation = nullptr;
        return dispatchError(error, true);
    }
    m_archiveFilesURL = QUrl::fromLocalFile(unzipPath + QStringLiteral("/files"));

    const auto attributes =
        OnePuxExportAttributes::loadWithFileURL(unzipPath + QStringLiteral("/export.attributes"), &error);
    if (!attributes) {
        qCWarning(lcImport, "Error decoding the 1pux export.attributes file: %s", qUtf8Printable(error.toString()));
        cleanup.operation = nullptr;
        return dispatchError(error, true);
    }
    if (attributes->version() != OnePuxExportAttributes::SupportedVersion)
        qCWarning(lcImport,
                  "WARNING: attempting to decode a 1PUX archive with version %lld, our latest support "
                  "version is %lld",
                  static_cast<long long>(attributes->version()),
                  static_cast<long long>(OnePuxExportAttributes::SupportedVersion));

    const auto data = OnePuxExportData::loadWithFileURL(unzipPath + QStringLiteral("/export.data"), &error);
    if (!data) {
        qCWarning(lcImport, "Error decoding the 1pux export.data file: %s", qUtf8Printable(error.toString()));
        cleanup.operation = nullptr;
        return dispatchError(error, true);
    }

    // Both members are decoded by now, so a file that fails to decode never opens a transaction.
    beginTransaction();
    importItems(*data);
    commitTransaction();
    cleanup.operation = nullptr;
    // The folder has to last until the items are saved, because the mapping is given a path inside
    // it. It goes before postCompleted(), so whoever hears of the end finds it already removed.
    cleanUpFiles();
    postCompleted();
}

// The mapping gets the "files" folder, so importFile() must have set m_archiveFilesURL first.
void OLOnePuxImportOperation::importItems(const OnePuxExportData& data) {
    const OnePuxItemMapping mapping(m_archiveFilesURL.toLocalFile());
    for (const OnePuxAccount& account : data.accounts()) {
        qint64 total = 0;
        for (const OnePuxVault& vault : account.vaults())
            total += vault.items().size();
        // The maximum is posted once per account and covers that account's vaults together: vaults
        // of 3 and 4 items post 7.
        postMaximum(float(total));
        for (const OnePuxVault& vault : account.vaults()) {
            for (const OnePuxItem& item : vault.items()) {
                const qint64 code = categoryCodeValue(item.categoryUuid());
                const DMCategoryPtr category = DMCategory::categoryWithName(localizedNameForCategoryType(code));
                // A category that already has a custom icon keeps it, so importing into an
                // existing category does not replace the user's choice.
                if (!category->hasCustomIcon()) {
                    category->setImage(iconNameForCategoryType(code));
                    category->save();
                }
                const DMEntryPtr entry = mapping.entryForItem(item);
                saveEntry(*entry, category);
            }
        }
    }
}

// Cleaning comes before posting, so the folder is gone when the error is received. Pass true only
// after the cleanup guard has been switched off.
void OLOnePuxImportOperation::dispatchError(const Error& error, bool performCleanup) {
    if (performCleanup)
        cleanUpFiles();
    postError(error);
}

void OLOnePuxImportOperation::cleanUpFiles() {
    const QString path = m_unzipURL.toLocalFile();
    // The path is empty until importFile() has set m_unzipURL. The return matters: QDir takes an
    // empty path as the current directory, which would then be deleted. A second call after a
    // successful one finds no folder and logs nothing.
    if (path.isEmpty())
        return;
    // removeRecursively() deletes links themselves, never what they point at.
    if (QDir(path).exists() && !QDir(path).removeRecursively())
        qCWarning(lcImport, "Error deleting the unzipped 1pux archive from the temporary location: %s",
                  qUtf8Printable(path));
    QDir().rmdir(unpackingFolderPath()); // once empty
}
