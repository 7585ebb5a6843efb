/*
 * Hands the run functions to the main() macro; a new suite needs its name here.
 */
#include "StructuredTests.h"
#include "support/TestMain.h"

KEYLOFT_TEST_GUILESS_SUITES_MAIN(runJsonReadingTests, runOnePuxFieldTests, runOnePuxExportTests, runDashlaneTests,
                                 runPasswordBossTests, runOnePuxImportTests, runJsonImportTests, runCSVRoundTripTests)
