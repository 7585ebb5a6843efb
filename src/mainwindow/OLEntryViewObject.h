#pragma once

#include "platform/datamodel/DMEntry.h"

#include <QString>

// An entry with a text to show for it, for lists that show entries by a text of their own.
struct OLEntryViewObject {
    DMEntryPtr entry;
    QString stringValue;
};
