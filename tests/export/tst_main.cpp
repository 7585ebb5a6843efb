#include "ExportTests.h"

#include <QCoreApplication>
#include <QTest>

#include <csignal>

int main(int argc, char** argv) {
    // The tests of failing writes lower the file-size limit; a write beyond it must fail,
    // not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    int failures = 0;
    {
        TestExportFileNames t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestExportOperation t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestCSVExport t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestPlainTextExport t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestImageExport t;
        failures += QTest::qExec(&t, argc, argv);
    }
    return failures;
}
