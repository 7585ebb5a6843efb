/*
 * Hands the four suite runners to execSuites, with isolate() called before the application object
 * is created.
 */
#include "TestSuites.h"
#include "support/TestMain.h"

int main(int argc, char** argv) {
    TestSupport::isolate();
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Keyloft"));
    return TestSupport::execSuites(argc, argv,
                                   {runIdleClockTests, runScreenLockTests, runNotifierTests, runPasteboardTests});
}
