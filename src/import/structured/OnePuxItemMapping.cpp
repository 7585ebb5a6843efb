/*
 * Turns one decoded item into an entry. For each field the code picks a label (one fixed here or
 * one named by the archive), a mode and a masking flag, and hands the text to
 * ImportOperationBase::addField. Section fields are dispatched on the kind of their value, and the
 * document is attached last. A file that cannot be read or compressed is logged and skipped, so
 * the entry is still returned without it.
 */
#include "import/structured/OnePuxItemMapping.h"

#include "platform/datamodel/DMFileAttachment.h"
#include "import/ImportOperationBase.h"
#include "platform/datamodel/MVAttachmentImport.h"
#include "platform/foundation/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

#include <unicode/uloc.h>

#include <iterator>

namespace {
void add(DMEntry& entry, const DMTypePtr& label, const QString& value) {
    ImportOperationBase::addField(entry, label, value);
}

// A label named by the archive, used as it stands.
DMTypePtr archiveLabel(const QString& name, int mode, bool masked) {
    return DMType::findOrCreateTypeWithName(name, mode, masked);
}

// A label whose name is chosen in this code; it is resolved by ImportOperationBase, not by a
// direct type lookup.
DMTypePtr fixedLabel(const char* name, int mode, bool masked) {
    return ImportOperationBase::label(name, mode, masked);
}

// Strips only the given characters, whereas QString::trimmed() strips all whitespace. Text made up
// wholly of them gives an empty string, as the second loop stops at `begin`.
QString trimmed(const QString& text, QStringView characters) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && characters.contains(text.at(begin)))
        ++begin;
    while (end > begin && characters.contains(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The country's name for a two-letter code, in the user's language (ICU's locale data names
// every country in every language; Qt's only in English); empty for a code Qt does not know.
QString countryName(const QString& code) {
    if (code.isEmpty())
        return {};
    const QLocale::Territory territory = QLocale::codeToTerritory(code.toUpper());
    if (territory == QLocale::AnyTerritory)
        return {};
    // ICU takes the country from a locale identifier, so the code becomes the region of an
    // undetermined language: "us" gives "und_US".
    const QByteArray region = "und_" + code.toUpper().toLatin1();
    const QByteArray language = QLocale().name().toLatin1();
    UChar name[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        uloc_getDisplayCountry(region.constData(), language.constData(), name, int32_t(std::size(name)), &status);
    // A name that exactly fills the buffer lacks its terminator yet still counts as a success in
    // ICU, hence the length test. Any failure falls through to Qt's English name.
    if (U_SUCCESS(status) && length > 0 && length < int32_t(std::size(name)))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), length);
    return QLocale::territoryToString(territory);
}
} // namespace

DMEntryPtr OnePuxItemMapping::entryForItem(const OnePuxItem& item) const {
    auto entry = DMEntryPtr::create();
    const OnePuxItemOverview& overview = item.overview();
    const OnePuxItemDetails& details = item.details();
    entry->setName(overview.title());
    entry->setFavorite(item.isFavorite());

    // value_or returns a temporary list that the loop keeps alive to its end; an absent list gives
    // no iterations.
    for (const OnePuxLoginField& field : details.loginFields().value_or(QList<OnePuxLoginField>())) {
        const QString designation = field.designation().value_or(QString());
        // The designation is tested before the field code. A "username" field of type "E" is
        // therefore labelled "Email" but stays in plain-text mode, while an undesignated "E" field
        // gets the email mode.
        if (designation == QLatin1String("username"))
            add(*entry,
                fixedLabel(field.fieldType() == QLatin1String("E") ? "Email" : "Username", DMModePlainText, false),
                field.value());
        else if (designation == QLatin1String("password"))
            add(*entry, fixedLabel("Password", DMModePasswordMode, true), field.value());
        else
            add(*entry, typeWithOnePuxFieldCode(field.fieldType(), field.name()), field.value());
    }
    if (!details.notesPlain().value_or(QString()).isEmpty())
        add(*entry, fixedLabel("Note", DMModeNoteMode, false), *details.notesPlain());
    for (const OnePuxItemSection& section : details.sections().value_or(QList<OnePuxItemSection>()))
        for (const OnePuxSectionField& field : section.fields())
            addSectionField(*entry, field);
    for (const OnePuxItemOverviewURL& url : overview.urls().value_or(QList<OnePuxItemOverviewURL>())) {
        const QString name = url.label().value_or(QString());
        add(*entry,
            name.isEmpty() ? fixedLabel("Website", DMModeURLMode, false) : archiveLabel(name, DMModeURLMode, false),
            url.url());
    }
    // All tags share one field, separated by spaces: "work" and "bank" give "work bank".
    if (!overview.tags().value_or(QStringList()).isEmpty())
        add(*entry, fixedLabel("Tags", DMModePlainText, false), overview.tags()->join(u' '));
    if (details.documentAttributes())
        addAttachment(*entry, *details.documentAttributes());
    return entry;
}

// The code selects the mode and masking; the label is the field's own name, or the table's
// fallback when that is absent or empty. "TEL" without a name gives "Telephone Number" in phone
// mode.
DMTypePtr OnePuxItemMapping::typeWithOnePuxFieldCode(const QString& code, const std::optional<QString>& name) {
    struct Code {
        const char* code;
        const char* fallback;
        int mode;
        bool masked;
    };
    static const Code codes[] = {
        {"T", "Text", DMModePlainText, false},
        {"E", "Email", DMModeEmailMode, false},
        {"U", "Website", DMModeURLMode, false},
        {"N", "Number", DMModeNumberMode, false},
        {"P", "Password", DMModePasswordMode, true},
        {"A", "Note", DMModeNoteMode, false},
        {"TEL", "Telephone Number", DMModePhoneMode, false},
    };
    const bool named = !name.value_or(QString()).isEmpty();
    for (const Code& entry : codes) {
        if (code != QLatin1String(entry.code))
            continue;
        bool masked = entry.masked;
        // The table leaves text unmasked, so for a named text field the name decides. The
        // comparisons are case-sensitive, and "old-password" is masked because it contains
        // "password".
        if (code == QLatin1String("T") && named)
            masked = *name == QLatin1String("account-key") || *name == QLatin1String("credential") ||
                     name->contains(QLatin1String("password"));
        return named ? archiveLabel(*name, entry.mode, masked) : fixedLabel(entry.fallback, entry.mode, masked);
    }
    // A code outside the table still keeps its value, as unmasked plain text under the name or,
    // failing that, the code itself.
    return archiveLabel(named ? *name : code, DMModePlainText, false);
}

// The dereferences below rely on valueType() naming a kind whose member is present, so the cases
// must stay in step with it. An SSH key adds four fields; every other kind adds one.
void OnePuxItemMapping::addSectionField(DMEntry& entry, const OnePuxSectionField& field) {
    using Type = OnePuxSectionValueType;
    const OnePuxSectionFieldValue& value = field.value();
    const QString& title = field.title();
    auto titled = [&](int mode, bool masked, const QString& text) {
        add(entry, archiveLabel(title, mode, masked), text);
    };
    switch (value.valueType()) {
    case Type::string:
        // The field's id, not its title, decides the masking here and the PIN mode in the next
        // case.
        return titled(DMModePlainText, field.identifier() == QLatin1String("remindera"), *value.string());
    case Type::concealed:
        return titled(field.identifier() == QLatin1String("pin") ? DMModePINMode : DMModePasswordMode, true,
                      *value.concealed());
    case Type::phone:
        return titled(DMModePhoneMode, false, *value.phone());
    case Type::url:
        // Only web addresses have a fallback label; the other titled kinds use the title even when
        // it is empty.
        if (title.isEmpty())
            return add(entry, fixedLabel("Website", DMModeURLMode, false), *value.url());
        return titled(DMModeURLMode, false, *value.url());
    case Type::menu:
        return titled(DMModePlainText, false, *value.menu());
    case Type::totp:
        return titled(DMModeTOTPMode, false, *value.totp());
    case Type::ssoLogin:
        return titled(DMModePlainText, false, value.ssoLogin()->provider());
    case Type::email:
        return titled(DMModeEmailMode, false, value.email()->emailAddress());
    case Type::address:
        return titled(DMModeNoteMode, false, addressText(*value.address()));
    case Type::date:
        // The number is taken as seconds since the start of 1970, and the date is built in UTC,
        // not local time: 86400 is midnight on 2 January 1970.
        return titled(DMModeDateMode, false,
                      DataModel::timestamp(QDateTime::fromSecsSinceEpoch(value.dateValue(), QTimeZone::utc())));
    case Type::monthYear:
        // Written as plain decimal digits, without splitting month from year: 202512 gives
        // "202512".
        return titled(DMModePlainText, false, QString::number(value.monthYearValue()));
    case Type::creditCardType:
        return titled(DMModePlainText, false, *value.creditCardType());
    case Type::creditCardNumber:
        return titled(DMModePlainText, false, *value.creditCardNumber());
    case Type::sshKey: {
        // The title is not used for this kind. The private key shown is the one inside the
        // metadata, and it is the only masked field of the four.
        const OnePuxSSHKeyMetaData& key = value.sshKey()->metadata();
        add(entry, archiveLabel(QStringLiteral("privateKey"), DMModePasswordMode, true), key.privateKey());
        add(entry, archiveLabel(QStringLiteral("publicKey"), DMModePlainText, false), key.publicKey());
        add(entry, archiveLabel(QStringLiteral("fingerprint"), DMModePlainText, false), key.fingerprint());
        add(entry, archiveLabel(QStringLiteral("keyType"), DMModePlainText, false), key.keyType());
        return;
    }
    case Type::none:
        break;
    }
    // Reached when the value has no recognised kind: the title is passed on with an empty text.
    titled(DMModePlainText, false, QString());
}

QString OnePuxItemMapping::addressText(const OnePuxPostalAddressValue& address) {
    // The three-argument arg() fills all markers in one pass, so a "%2" inside the city is left
    // alone. With an empty zip, "Bern, BE " is trimmed to "Bern, BE".
    const QString line2 =
        trimmed(QStringLiteral("%1, %2 %3").arg(address.city(), address.state(), address.zip()), u" \t");
    const QStringList lines{address.street(), line2, countryName(address.countryCode())};
    // An empty street or an unknown country would leave a line feed at the start or end; trimming
    // removes it.
    return trimmed(lines.join(u'\n'), u"\n\r");
}

// The file is looked up as document id, two underscores and file name: "abc" and "scan.pdf" give
// "abc__scan.pdf".
void OnePuxItemMapping::addAttachment(DMEntry& entry, const OnePuxDocumentAttributes& document) const {
    const QString fileName = document.fileName();
    const QString path = m_archiveFilesPath + u'/' + document.documentId() + QStringLiteral("__") + fileName;
    // The name comes from the archive's data: it must name a file directly inside "files".
    const QFileInfo info(path);
    QFile file(path);
    // Slashes are refused in both parts so that "../" cannot lead out of the folder, and a
    // symbolic link because its target may lie elsewhere. The canonical comparison then confirms
    // the parent folder; a missing file has an empty canonical path.
    const bool inside = !fileName.contains(u'/') && !document.documentId().contains(u'/') && !info.isSymLink() &&
                        info.canonicalPath() == QFileInfo(m_archiveFilesPath).canonicalFilePath();
    // The order matters: a path that fails the folder check is never opened, and isFile() turns
    // away directories.
    if (!inside || !info.isFile() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcImport, "Unable to access attached file in archive at URL: %s, error: %s",
                  qUtf8Printable(QUrl::fromLocalFile(path).toString()),
                  qUtf8Printable(inside ? file.errorString() : QStringLiteral("not a file of the archive")));
        return;
    }
    // The file was opened only to test that it can be read and to obtain an error text; the import
    // below gets the path instead.
    file.close();
    // The application's own limit and compression apply, as to a file the user adds.
    const MVAttachmentImportPtr import =
        MVAttachmentImport::fromURL(QUrl::fromLocalFile(path), MVAttachmentImport::AnyType);
    if (!import) {
        qCWarning(lcImport, "Unable to access attached file in archive at URL: %s, error: %s",
                  qUtf8Printable(QUrl::fromLocalFile(path).toString()), "not a readable regular file");
        return;
    }
    import->setName(fileName);
    if (import->isTooLarge()) {
        import->compressAttachment();
        // A message left after compressing marks a failure; the cause and the size are logged, and
        // the entry stays without the file.
        if (!import->importErrorMessage().isEmpty()) {
            qCWarning(lcImport, "An error occurred while attempting to compress %s: %s", qUtf8Printable(fileName),
                      qUtf8Printable(import->importErrorMessage()));
            qCWarning(lcImport, "Warning, skipping import of file %s, file is too large, size: %lld",
                      qUtf8Printable(fileName), static_cast<long long>(import->data().size()));
            return;
        }
    }
    if (const DMFileAttachmentPtr attachment = import->makeAttachment())
        entry.addAttachment(attachment);
}
