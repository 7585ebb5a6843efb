/*
 * Checks the rules behind the field table and the note title as plain function calls: which cell a
 * field gets and what it shows, how high its row and how wide the label column is, where a dragged
 * field lands, and which label names are accepted. Where a test has a _data function, that
 * function supplies the inputs and expected results, and the test of the same name runs once per
 * row. Tests that need a field build it with fieldOfMode(), and the row height tests create their
 * own cache, so nothing carries over from one test to the next.
 */
#include "EditorTests.h"

#include "platform/datamodel/DMField.h"
#include "editor/OLEditingViewController.h"
#include "editor/OLFieldCellRules.h"
#include "editor/OLFieldCommandRules.h"
#include "editor/OLFieldRowHeightCache.h"
#include "editor/OLLabelColumnWidth.h"

#include <QTest>

namespace {
// The mode belongs to the type and not to the field, so a type has to be made first and handed to
// the field.
DMFieldPtr fieldOfMode(int mode, const QString& value = {}) {
    auto type = DMTypePtr::create();
    type->setName(QStringLiteral("Label"));
    type->setMode(mode);
    auto field = DMFieldPtr::create(type);
    field->setValue(value);
    return field;
}
} // namespace

// Password fields share the plain value cell: masking is a state of that cell, see
// cellVisibility(), and not a cell of its own. Only web addresses and one-time passwords get a
// different one.
void TestFieldRules::valueCellForField_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("identifier");
    QTest::newRow("plain") << int(DMModePlainText) << kValueCellViewIdentifier;
    QTest::newRow("password") << int(DMModePasswordMode) << kValueCellViewIdentifier;
    QTest::newRow("e-mail") << int(DMModeEmailMode) << kValueCellViewIdentifier;
    QTest::newRow("web address") << int(DMModeURLMode) << kWebsiteCellViewIdentifier;
    QTest::newRow("one-time password") << int(DMModeTOTPMode) << kTOTPCellViewIdentifier;
}

void TestFieldRules::valueCellForField() {
    QFETCH(int, mode);
    QFETCH(QString, identifier);
    QCOMPARE(OLFieldCellRules::valueCellIdentifier(*fieldOfMode(mode)), identifier);
}

// Each row shows exactly one of the three views. Editing always shows the plain one, even for a
// masked field, since the text has to be visible to be edited. While viewing, a masked field shows
// the secure view; a clear one shows plain text in a value cell and a link in a website cell.
void TestFieldRules::cellVisibility_data() {
    QTest::addColumn<bool>("website");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("secure");
    QTest::addColumn<bool>("link");
    QTest::newRow("value, masked, viewing") << false << true << false << false << true << false;
    QTest::newRow("value, masked, editing") << false << true << true << true << false << false;
    QTest::newRow("value, clear, viewing") << false << false << false << true << false << false;
    QTest::newRow("address, masked, viewing") << true << true << false << false << true << false;
    QTest::newRow("address, clear, viewing") << true << false << false << false << false << true;
    QTest::newRow("address, masked, editing") << true << true << true << true << false << false;
}

void TestFieldRules::cellVisibility() {
    QFETCH(bool, website);
    QFETCH(bool, masked);
    QFETCH(bool, editing);
    QFETCH(bool, plain);
    QFETCH(bool, secure);
    QFETCH(bool, link);
    const OLFieldCellVisibility v =
        website ? OLFieldCellRules::websiteCell(masked, editing) : OLFieldCellRules::valueCell(masked, editing);
    QCOMPARE(v.plainVisible, plain);
    // Has no column of its own because it simply equals the editing flag.
    QCOMPARE(v.plainEditable, editing);
    QCOMPARE(v.secureVisible, secure);
    QCOMPARE(v.linkVisible, link);
}

// Up to 20 the row keeps the minimum of 20. Above that 3 is added, so 20.5 gives 23.5, and the sum
// is capped: 15999 + 3 = 16002 becomes 16000. Empty text gives 20 even though the measurement says
// 999.
void TestFieldRules::rowHeight_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("needed");
    QTest::addColumn<double>("height");
    QTest::newRow("empty text") << QString() << 999.0 << 20.0;
    QTest::newRow("short") << "a" << 15.0 << 20.0;
    QTest::newRow("exactly one row") << "a" << 20.0 << 20.0;
    QTest::newRow("just over") << "a" << 20.5 << 23.5;
    QTest::newRow("near the cap") << "a" << 15999.0 << 16000.0;
}

void TestFieldRules::rowHeight() {
    QFETCH(QString, text);
    QFETCH(double, needed);
    QFETCH(double, height);
    OLFieldRowHeightCache cache;
    const DMFieldPtr field = fieldOfMode(DMModePlainText, text);
    // The measurement is passed in as a function, so the test can dictate the needed height
    // without depending on fonts.
    QCOMPARE(cache.storeHeight(field.data(), text, [&](const QString&) { return needed; }), height);
    // A missing cache entry turns into -1, which no expected height equals, so the compare fails
    // instead of reading an empty optional.
    QCOMPARE(cache.cachedHeight(field.data()).value_or(-1), height);
    // Without a field there is nothing to cache under; the minimum height comes back whatever the
    // measurement says.
    QCOMPARE(cache.storeHeight(nullptr, text, [&](const QString&) { return needed; }), 20.0);
    cache.clear(field.data());
    QVERIFY(!cache.cachedHeight(field.data()));
}

// The text shown for a one-time password changes with time while the field's value stays the same,
// so its height is worked out (40 + 3 = 43) but never kept.
void TestFieldRules::rowHeightCacheSkipsOneTimePasswords() {
    OLFieldRowHeightCache cache;
    const DMFieldPtr code = fieldOfMode(DMModeTOTPMode, QStringLiteral("GEZDGNBV"));
    QCOMPARE(cache.storeHeight(code.data(), QStringLiteral("123456"), [](const QString&) { return 40.0; }), 43.0);
    QVERIFY(!cache.cachedHeight(code.data()));
    QCOMPARE(cache.count(), 0);
}

// The column starts at 130, and a label wider than the current width sets it to its own width plus
// 8. The order of these steps shows in {131, 137}: 131 gives 139, and 137 is below that, so the
// result stays 139 and does not become 145. Fractions go up: 150.2 + 8 = 158.2 gives 159, and half
// of 501 gives 251.
void TestFieldRules::labelColumnWidth_data() {
    QTest::addColumn<QList<double>>("labels");
    QTest::addColumn<double>("tableWidth");
    QTest::addColumn<double>("width");
    QTest::newRow("no labels") << QList<double>{} << 600.0 << 130.0;
    QTest::newRow("narrow labels keep 130") << QList<double>{40, 129.5, 130} << 600.0 << 130.0;
    QTest::newRow("131 gives 139") << QList<double>{131} << 600.0 << 139.0;
    QTest::newRow("margin counts in the comparison") << QList<double>{131, 137} << 600.0 << 139.0;
    QTest::newRow("widest wins") << QList<double>{131, 150.2} << 600.0 << 159.0;
    QTest::newRow("at most half the table") << QList<double>{400} << 501.0 << 251.0;
}

void TestFieldRules::labelColumnWidth() {
    QFETCH(QList<double>, labels);
    QFETCH(double, tableWidth);
    QFETCH(double, width);
    QCOMPARE(OLLabelColumnWidth::widthForLabels(labels, tableWidth), width);
}

void TestFieldRules::addressToOpen_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("url");
    QTest::newRow("no scheme") << "example.com/login"
                               << "http://example.com/login";
    QTest::newRow("https") << "https://example.com"
                           << "https://example.com";
    // "mailto:" counts as a scheme although no slashes follow it, so nothing is put in front.
    QTest::newRow("mail") << "mailto:ann@example.com"
                          << "mailto:ann@example.com";
}

void TestFieldRules::addressToOpen() {
    QFETCH(QString, value);
    QFETCH(QString, url);
    QCOMPARE(OLFieldCellRules::urlForValue(value), QUrl(url));
}

void TestFieldRules::editorFont() {
    const QFont system = OLEditingViewController::preferredFontFor(false, QStringLiteral("Courier"));
    QCOMPARE(system.pointSize(), 13);
    const QFont unknown = OLEditingViewController::preferredFontFor(true, QStringLiteral("No Such Font 1234"));
    // family() returns the name that was asked for and not the font the system resolved, so this
    // holds on machines without Menlo too.
    QCOMPARE(unknown.family(), QStringLiteral("Menlo"));
    QCOMPARE(unknown.pointSize(), 13);
    QCOMPARE(OLEditingViewController::preferredFontFor(true, QString()).family(), QStringLiteral("Menlo"));
}

// The drop row is the gap above which the field is dropped, counted while the field is still in
// its old place. Taking the field out moves everything below it up by one, so a downward move
// lands one lower than the drop row: 0 to gap 3 gives index 2. The gaps directly above and below a
// field, 2 and 3 for index 2, both leave it in place.
void TestFieldRules::movedIndex_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("dropRow");
    QTest::addColumn<int>("moved");
    QTest::newRow("third to the top") << 2 << 0 << 0;
    QTest::newRow("first below the third") << 0 << 3 << 2;
    QTest::newRow("first to the end of five") << 0 << 5 << 4;
    QTest::newRow("last above the second") << 4 << 1 << 1;
    QTest::newRow("above itself") << 2 << 2 << 2;
    QTest::newRow("below itself") << 2 << 3 << 2;
}

// Also checks the way back. For the move from 2 to 0, the restoring drop row must be 3, since 0
// dropped at 3 lands on 2 again.
void TestFieldRules::movedIndex() {
    QFETCH(int, from);
    QFETCH(int, dropRow);
    QFETCH(int, moved);
    QCOMPARE(OLFieldCommandRules::movedIndex(from, dropRow), moved);
    // The move back lands where the field was.
    if (moved != from)
        QCOMPARE(OLFieldCommandRules::movedIndex(moved, OLFieldCommandRules::restoringDropRow(from, moved)), from);
}

// Only spaces and tabs are trimmed; a line break stays part of the name. Mode -1 means none
// chosen, while 0 is a valid mode.
void TestFieldRules::newLabelChecks_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("name") << "Locker" << 0 << "Locker"
                          << "";
    QTest::newRow("spaces and tabs trimmed") << " \tLocker code \t" << 2 << "Locker code"
                                             << "";
    QTest::newRow("only spaces") << "   " << 0 << ""
                                 << "Enter a name for the new label.";
    QTest::newRow("empty") << "" << 0 << ""
                           << "Enter a name for the new label.";
    QTest::newRow("no mode") << "Locker" << -1 << "Locker"
                             << "Choose a mode for the new label.";
    QTest::newRow("line break kept") << "Locker\n"
                                     << 0 << "Locker\n"
                                     << "";
}

void TestFieldRules::newLabelChecks() {
    QFETCH(QString, typed);
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(QString, error);
    const QString trimmed = OLFieldCommandRules::trimmedLabelName(typed);
    QCOMPARE(trimmed, name);
    // The check expects a name that is trimmed already. No error is an empty optional, turned into
    // an empty string to match the table.
    QCOMPARE(OLFieldCommandRules::newLabelError(trimmed, mode).value_or(QString()), error);
}

void TestFieldRules::draggedRowData() {
    // The rows are out of order on purpose: decoding has to return them as given, not sorted.
    const OLFieldCommandRules::DraggedRows dragged{42, {3, 1}};
    const auto back = OLFieldCommandRules::decodeRowIndexes(OLFieldCommandRules::encodeRowIndexes(dragged));
    QVERIFY(back);
    QCOMPARE(back->source, quint64(42));
    QCOMPARE(back->rows, QList<int>({3, 1}));
    QVERIFY(!OLFieldCommandRules::decodeRowIndexes(QByteArrayLiteral("not rows")));
    QVERIFY(!OLFieldCommandRules::decodeRowIndexes({}));
    // Data cut short by one byte must be refused as a whole and not decoded into fewer rows or a
    // wrong one.
    QVERIFY(!OLFieldCommandRules::decodeRowIndexes(OLFieldCommandRules::encodeRowIndexes(dragged).chopped(1)));
    QCOMPARE(OLFieldCommandRules::addMenuTitle(QString()), QStringLiteral("Untitled"));
    QCOMPARE(OLFieldCommandRules::undoNameSubject(QString()), QStringLiteral("Field"));
}

void TestFieldRules::noteTitle_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("first line") << "Shopping\nmilk\neggs"
                                << "Shopping";
    QTest::newRow("first non-blank line, trimmed") << "\n  \n\t Shopping list  \nmilk"
                                                   << "Shopping list";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only blank lines") << "\n   \n"
                                      << "";
    // The title ends after 64 UTF-16 units, without an ellipsis.
    QTest::newRow("long line") << QString(100, QLatin1Char('a')) << QString(64, QLatin1Char('a'));
    // A character outside the basic plane at the cut is left out whole, never halved.
    const QString a62(62, QLatin1Char('a'));
    const QString smiley = QStringLiteral("\U0001F600");
    // The smiley takes two units. After 63 letters it would fill units 64 and 65, across the cut,
    // so the title ends at 63. After 62 letters, in the next row, it fills 63 and 64 and just
    // fits.
    QTest::newRow("pair at the cut") << a62 + "a" + smiley + "b" << a62 + "a";
    QTest::newRow("pair before the cut") << a62 + smiley + "b" << a62 + smiley;
}

void TestFieldRules::noteTitle() {
    QFETCH(QString, text);
    QFETCH(QString, title);
    QCOMPARE(DMField::titleForText(text), title);
}
