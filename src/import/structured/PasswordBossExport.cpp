/*
 * Loads a Password Boss export in two steps: loadExportFromFile passes the path to the shared
 * loader, which parses the file and has fromJson decode the root object. Folders and items are
 * both optional members.
 */
#include "import/structured/PasswordBossExport.h"

#include "import/structured/JsonObjectReader.h"
#include "import/structured/StructuredExportFile.h"

std::optional<PasswordBossExport> PasswordBossExport::loadExportFromFile(const QString& path, Error* error) {
    return StructuredExportFile::load<PasswordBossExport>(path, error);
}

PasswordBossExport PasswordBossExport::fromJson(const JsonObjectReader& in) {
    PasswordBossExport record;
    record.m_folders = in.optional(u"folders", &JsonValueReader::records<PasswordBossFolder>);
    record.m_items = in.optional(u"items", &JsonValueReader::records<PasswordBossItem>);
    return record;
}
