/*
 * Decodes one earlier password and its time, an integer; both members are required.
 */
#include "import/structured/OnePuxPasswordHistory.h"

#include "import/structured/JsonObjectReader.h"

OnePuxPasswordHistory OnePuxPasswordHistory::fromJson(const JsonObjectReader& in) {
    OnePuxPasswordHistory record;
    record.m_value = in.required(u"value").string();
    record.m_time = in.required(u"time").integer();
    return record;
}
