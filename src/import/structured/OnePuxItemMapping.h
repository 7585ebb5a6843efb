#pragma once

#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMType.h"
#include "import/structured/OnePuxItem.h"

#include <QString>
#include <optional>

class OnePuxPostalAddressValue;
class OnePuxSectionField;

// How one decoded 1PUX item becomes one entry: name, favourite mark, labelled fields in a
// fixed order (login fields, notes, section fields, web addresses, tags) and the item's one
// attached document, read from the unpacked archive's "files" folder. The category and the
// save are the import run's.
class OnePuxItemMapping {
public:
    explicit OnePuxItemMapping(QString archiveFilesPath) : m_archiveFilesPath(std::move(archiveFilesPath)) {}

    DMEntryPtr entryForItem(const OnePuxItem& item) const;

    // The label of a login field that is neither user name nor password, by its field code.
    static DMTypePtr typeWithOnePuxFieldCode(const QString& code, const std::optional<QString>& name);
    // Street; "city, state zip"; the country's name; joined by line feeds and trimmed.
    static QString addressText(const OnePuxPostalAddressValue& address);

private:
    static void addSectionField(DMEntry& entry, const OnePuxSectionField& field);
    void addAttachment(DMEntry& entry, const OnePuxDocumentAttributes& document) const;

    QString m_archiveFilesPath;
};
