/*
 * Decodes the record of an attached file: its name and id are read as required, while the size may
 * be absent.
 */
#include "import/structured/OnePuxDocumentAttributes.h"

#include "import/structured/JsonObjectReader.h"

OnePuxDocumentAttributes OnePuxDocumentAttributes::fromJson(const JsonObjectReader& in) {
    OnePuxDocumentAttributes record;
    record.m_fileName = in.required(u"fileName").string();
    record.m_documentId = in.required(u"documentId").string();
    record.m_decryptedSize = in.optional(u"decryptedSize", &JsonValueReader::integer);
    return record;
}
