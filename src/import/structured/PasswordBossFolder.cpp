/*
 * Decodes one folder, with "id" and "name" required and "parent" optional; whether the parent
 * exists is not checked here.
 */
#include "import/structured/PasswordBossFolder.h"

#include "import/structured/JsonObjectReader.h"

PasswordBossFolder PasswordBossFolder::fromJson(const JsonObjectReader& in) {
    PasswordBossFolder record;
    record.m_identifier = in.required(u"id").string();
    record.m_name = in.required(u"name").string();
    record.m_parent = in.optional(u"parent", &JsonValueReader::string);
    return record;
}
