#include "StructuredTests.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int status = 0;
    for (auto run : {runJsonReadingTests, runOnePuxFieldTests, runOnePuxExportTests, runDashlaneTests,
                     runPasswordBossTests, runOnePuxImportTests, runJsonImportTests, runCSVRoundTripTests})
        status |= run(argc, argv);
    return status;
}
