// The strict JSON reader, then the decoding models of the structured exports over the same
// bytes (the 1PUX data and attributes files, Dashlane and Password Boss exports).
#include "import/structured/DashlaneExport.h"
#include "FuzzSupport.h"
#include "import/structured/JsonParser.h"
#include "import/structured/OnePuxExportAttributes.h"
#include "import/structured/OnePuxExportData.h"
#include "import/structured/PasswordBossExport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JsonParser::Failure failure;
    const JsonValue root = JsonParser::parse(FuzzSupport::bytes(data, size), &failure);
    if (root.isUndefined() && failure.message.isEmpty())
        __builtin_trap(); // a refusal always says why
    const QString path = FuzzSupport::writeInput(QStringLiteral("input.json"), data, size);
    Error error;
    (void)OnePuxExportData::loadWithFileURL(path, &error);
    (void)OnePuxExportAttributes::loadWithFileURL(path, &error);
    (void)DashlaneExport::loadExportFromFile(path, &error);
    (void)PasswordBossExport::loadExportFromFile(path, &error);
    return 0;
}
