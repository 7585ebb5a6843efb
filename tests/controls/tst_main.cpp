/*
 * Gathers the five factories of the controls' tests into one program.
 */
#include "ControlsTests.h"
#include "support/TestMain.h"

KEYLOFT_TEST_SUITES_MAIN(createTableViewTests, createButtonTests, createTextFieldTests, createViewTests,
                         createContainerTests)
