/*
 * Puts the four attachment test classes into one test program.
 */
#include "AttachmentsTests.h"
#include "support/TestMain.h"

KEYLOFT_TEST_MAIN(TestAttachmentRules, TestAttachmentImport, TestAttachmentViews, TestAttachmentViewers)
