#include "tst_onetimepassword.h"
#include "tst_records.h"
#include "tst_schema.h"
#include "tst_search.h"

#include <QCoreApplication>
#include <QTest>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    {
        TestSchema t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestRecords t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestSearch t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestOneTimePassword t;
        failures += QTest::qExec(&t, argc, argv);
    }
    return failures;
}
