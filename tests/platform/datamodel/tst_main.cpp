/*
 * Lists the four test classes that this one test program runs.
 */
#include "support/TestMain.h"
#include "tst_onetimepassword.h"
#include "tst_records.h"
#include "tst_schema.h"
#include "tst_search.h"

KEYLOFT_TEST_GUILESS_MAIN(TestSchema, TestRecords, TestSearch, TestOneTimePassword)
