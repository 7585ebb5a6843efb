#include "AttachmentsTests.h"

#include <QApplication>
#include <QTest>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    {
        TestAttachmentRules t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestAttachmentImport t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestAttachmentViews t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        TestAttachmentViewers t;
        failures += QTest::qExec(&t, argc, argv);
    }
    return failures;
}
