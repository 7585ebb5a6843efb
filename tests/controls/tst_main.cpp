#include "ControlsTests.h"

#include <QApplication>
#include <QtTest>

#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    for (auto* make :
         {createTableViewTests, createButtonTests, createTextFieldTests, createViewTests, createContainerTests}) {
        std::unique_ptr<QObject> tests(make());
        failures += QTest::qExec(tests.get(), argc, argv);
    }
    return failures;
}
