#include "ImportTests.h"

#include <QCoreApplication>
#include <QTest>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    {
        TestCSVReader t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestKeyloftCSVFormat t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestImportOperation t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestImportTextRules t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestVendorImports t;
        failures += QTest::qExec(&t, argc, argv);
    }
    return failures;
}
