/*
 * Hands the five import test classes to the shared main macro.
 */
#include "ImportTests.h"
#include "support/TestMain.h"

KEYLOFT_TEST_GUILESS_MAIN(TestCSVReader, TestKeyloftCSVFormat, TestImportOperation, TestImportTextRules,
                          TestVendorImports)
