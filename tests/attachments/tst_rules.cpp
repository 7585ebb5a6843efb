/*
 * Table-driven checks of four rules: fitting a thumbnail, finding the part of a name to select,
 * naming pasted items and choosing which attachments a command acts on. A function ending in _data
 * fills named columns, and Qt Test runs its partner once per row, so each QFETCH has to match a
 * column in name and type. The rules are static calls on plain values and need no window or
 * database.
 */
#include "AttachmentsTests.h"

#include "attachments/OLAttachmentRules.h"

#include <QTest>

void TestAttachmentRules::fittedThumbnailSize_data() {
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("shown");
    // The area is 180 x 150 and the smaller ratio sets the scale. Here 180/360 = 0.5 is below
    // 150/150 = 1, which gives 180 x 75.
    QTest::newRow("wide: the width fills") << QSize(360, 150) << QSize(180, 75);
    QTest::newRow("tall: the height fills") << QSize(90, 150) << QSize(90, 150);
    QTest::newRow("small images grow") << QSize(45, 50) << QSize(135, 150);
    // The scale is 180/1000 = 0.18, and 701 * 0.18 = 126.18 becomes 126.
    QTest::newRow("rounded down") << QSize(1000, 701) << QSize(180, 126);
    QTest::newRow("no image: the whole area") << QSize(0, 0) << QSize(180, 150);
}

void TestAttachmentRules::fittedThumbnailSize() {
    QFETCH(QSize, image);
    QFETCH(QSize, shown);
    QCOMPARE(OLAttachmentRules::fittedThumbnailSize(image), shown);
}

void TestAttachmentRules::baseNameSelection_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("length");
    QTest::newRow("name and extension") << "photo.jpg" << 5;
    QTest::newRow("extension letters inside the base name") << "pdf notes.pdf" << 9;
    QTest::newRow("several dots: up to the last") << "scan.2024.pdf" << 9;
    // -1 is the answer unless the last dot has text on both sides.
    QTest::newRow("no extension") << "README" << -1;
    QTest::newRow("only an extension") << ".profile" << -1;
    QTest::newRow("a trailing dot") << "draft." << -1;
}

void TestAttachmentRules::baseNameSelection() {
    QFETCH(QString, name);
    QFETCH(int, length);
    QCOMPARE(OLAttachmentRules::baseNameSelectionLength(name), length);
}

void TestAttachmentRules::pastedItemNames() {
    // Number 0 leaves the counter out; 1 puts " 1" before the extension.
    QCOMPARE(OLAttachmentRules::pastedItemName("Pasted Image", 0, "jpg"), QString("Pasted Image.jpg"));
    QCOMPARE(OLAttachmentRules::pastedItemName("Pasted Image", 1, "jpg"), QString("Pasted Image 1.jpg"));
    QCOMPARE(OLAttachmentRules::pastedItemName("Pasted PDF", 0, "pdf"), QString("Pasted PDF.pdf"));
}

void TestAttachmentRules::attachmentSet_data() {
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<int>>("set");
    // A clicked value of -1 means no click. The set comes back in ascending order, so {2, 0}
    // becomes {0, 2}.
    QTest::newRow("no click: the selection") << QList<int>{2, 0} << -1 << QList<int>{0, 2};
    QTest::newRow("click inside the selection: all of it") << QList<int>{0, 2} << 2 << QList<int>{0, 2};
    QTest::newRow("click outside the selection: that one") << QList<int>{0, 2} << 1 << QList<int>{1};
    QTest::newRow("click without a selection") << QList<int>{} << 3 << QList<int>{3};
    QTest::newRow("nothing") << QList<int>{} << -1 << QList<int>{};
}

void TestAttachmentRules::attachmentSet() {
    QFETCH(QList<int>, selection);
    QFETCH(int, clicked);
    QFETCH(QList<int>, set);
    QCOMPARE(OLAttachmentRules::attachmentSet(selection, clicked), set);
}
