#include "FoundationTests.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int status = 0;
    for (auto run : {runBasicsTests, runNotificationCenterTests, runUserDefaultsTests, runPropertyListTests,
                     runOperationQueueTests, runClockTests})
        status |= run(argc, argv);
    return status;
}
