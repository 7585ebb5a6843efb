/*
 * Loads the archive's main record through the shared file loader. Decoding "accounts" takes in the
 * nested vaults and items too, so the importer starts with the complete tree.
 */
#include "import/structured/OnePuxExportData.h"

#include "import/structured/JsonObjectReader.h"
#include "import/structured/StructuredExportFile.h"

std::optional<OnePuxExportData> OnePuxExportData::loadWithFileURL(const QString& path, Error* error) {
    return StructuredExportFile::load<OnePuxExportData>(path, error);
}

OnePuxExportData OnePuxExportData::fromJson(const JsonObjectReader& in) {
    OnePuxExportData record;
    record.m_accounts = in.required(u"accounts").records<OnePuxAccount>();
    return record;
}
