/*
 * Names the suite functions from which the macro makes the program's main().
 */
#include "FoundationTests.h"
#include "support/TestMain.h"

KEYLOFT_TEST_GUILESS_SUITES_MAIN(runBasicsTests, runNotificationCenterTests, runUserDefaultsTests, runPropertyListTests,
                                 runOperationQueueTests, runClockTests)
