// The XML property-list reader; what it accepts writes out as text that reads back to the same text.
#include "FuzzSupport.h"
#include "platform/foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Error error;
    const QVariant value = PropertyList::read(FuzzSupport::bytes(data, size), &error);
    if (!value.isValid())
        return 0;
    Error writeError;
    const QByteArray written = PropertyList::write(value, &writeError);
    if (written.isEmpty())
        return 0; // a value the writer refuses (a string XML cannot carry) is an error, not a crash
    if (PropertyList::write(PropertyList::read(written)) != written)
        __builtin_trap();
    return 0;
}
