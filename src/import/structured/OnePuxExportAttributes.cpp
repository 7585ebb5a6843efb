/*
 * Loads the archive's version record through the shared file loader, with this type as the root to
 * decode. Only "version" is required.
 */
#include "import/structured/OnePuxExportAttributes.h"

#include "import/structured/JsonObjectReader.h"
#include "import/structured/StructuredExportFile.h"

std::optional<OnePuxExportAttributes> OnePuxExportAttributes::loadWithFileURL(const QString& path, Error* error) {
    return StructuredExportFile::load<OnePuxExportAttributes>(path, error);
}

OnePuxExportAttributes OnePuxExportAttributes::fromJson(const JsonObjectReader& in) {
    OnePuxExportAttributes record;
    record.m_version = in.required(u"version").integer();
    // Key and member names differ: "description" fills m_title and "timestamp" fills m_createdAt.
    record.m_title = in.optional(u"description", &JsonValueReader::string);
    record.m_createdAt = in.optional(u"timestamp", &JsonValueReader::integer);
    return record;
}
