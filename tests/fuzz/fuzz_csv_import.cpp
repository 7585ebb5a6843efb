// Every CSV importer over the same bytes, each into a real encrypted database: an import
// either commits or rolls back, and never crashes.
#include "support/DataModelFixture.h"
#include "FuzzSupport.h"
#include "import/ImportOperation.h"
#include "import/MV1PasswordImportOperation.h"
#include "import/MVBitwardenImportOperation.h"
#include "import/MVEnpassImportOperation.h"
#include "import/MVKeepassImportOperation.h"
#include "import/MVKeeperImportOperation.h"
#include "import/MVLastPassImportOperation.h"
#include "import/MVRoboformImportOperation.h"
#include "import/MVmSecureImportOperation.h"

#include <QCoreApplication>

#include <memory>

namespace {

// Never destroyed at exit: the database layer's own statics may be gone by then.
DataModelFixture* g_database = nullptr;
int g_runs = 0;

std::shared_ptr<ImportOperationBase> makeOperation(uint8_t kind, const QUrl& url) {
    switch (kind % 10) {
    case 0:
        return std::make_shared<ImportOperation>(url, nullptr);
    case 1:
        return std::make_shared<MVLastPassImportOperation>(url);
    case 2:
        return std::make_shared<MV1PasswordImportOperation>(url);
    case 3:
        return std::make_shared<MVBitwardenImportOperation>(url);
    case 4:
        return std::make_shared<MVmSecureImportOperation>(url);
    case 5:
        return std::make_shared<MVKeepassImportOperation>(url);
    case 6:
        return std::make_shared<MVEnpassImportOperation>(url);
    case 7:
        return std::make_shared<MVKeeperImportOperation>(url);
    case 8:
        return std::make_shared<MVRoboformImportOperation>(url);
    default:
        return std::make_shared<ImportOperation>(url, nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // A fresh database now and then, so imported rows do not pile up.
    if (!g_database || ++g_runs % 256 == 0) {
        delete g_database;
        g_database = new DataModelFixture();
    }
    const QString path = FuzzSupport::writeInput(QStringLiteral("input.csv"), data + 1, size - 1);
    const auto operation = makeOperation(data[0], QUrl::fromLocalFile(path));
    operation->main();
    // Deliver what the import posted to the main thread (statistics), as the event loop would.
    QCoreApplication::processEvents();
    return 0;
}
