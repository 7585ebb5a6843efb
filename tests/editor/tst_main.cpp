#include "EditorTests.h"

#include <QApplication>
#include <QTest>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    {
        TestFieldRules t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestFieldCells t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestEntryEditor t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestFieldCommands t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestNoteEditor t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestFieldMenu t;
        failures += QTest::qExec(&t, argc, argv);
    }
    return failures;
}
