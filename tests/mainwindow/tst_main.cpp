#include "MainWindowTests.h"

#include <QApplication>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    int failures = 0;
    for (auto* make : {createListRuleTests, createListTests, createCommandTests, createWindowTests, createObserverTests,
                       createSearchTests, createPasteboardTests, createImportExportTests, createBannerTests,
                       createContextMenuTests, createWindowLookTests}) {
        std::unique_ptr<QObject> tests(make());
        failures += QTest::qExec(tests.get(), argc, argv);
    }
    return failures;
}
