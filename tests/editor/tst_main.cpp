/*
 * Hands the editor's six test classes to one test main.
 */
#include "EditorTests.h"
#include "support/TestMain.h"

KEYLOFT_TEST_MAIN(TestFieldRules, TestFieldCells, TestEntryEditor, TestFieldCommands, TestNoteEditor, TestFieldMenu)
