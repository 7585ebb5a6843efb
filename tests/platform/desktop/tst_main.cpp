#include "TestSuites.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Keyloft"));
    int failures = 0;
    failures += runIdleClockTests(argc, argv);
    failures += runScreenLockTests(argc, argv);
    failures += runNotifierTests(argc, argv);
    failures += runPasteboardTests(argc, argv);
    return failures;
}
