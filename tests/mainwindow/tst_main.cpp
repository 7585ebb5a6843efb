/*
 * Joins the main window suites into one test program by passing their factory functions to a
 * shared macro.
 */
#include "MainWindowTests.h"
#include "support/TestMain.h"

KEYLOFT_TEST_SUITES_MAIN(createListRuleTests, createListTests, createCommandTests, createWindowTests,
                         createObserverTests, createSearchTests, createPasteboardTests, createImportExportTests,
                         createBannerTests, createContextMenuTests, createWindowLookTests)
