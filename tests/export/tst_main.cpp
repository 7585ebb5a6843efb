/*
 * Names the test classes that this test program's main runs.
 */
#include "ExportTests.h"
#include "support/TestMain.h"

KEYLOFT_TEST_GUILESS_MAIN(TestExportFileNames, TestExportOperation, TestCSVExport, TestPlainTextExport, TestImageExport)
