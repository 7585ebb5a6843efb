/*
 * Tests the cells that show a field's label or value, the magnified window built around them, and
 * the text of item-drawn columns. Most fields are built in memory and handed to a cell, whose
 * child widgets are then read back. Time has two halves, moved by hand: g_now is the second that
 * the progress view reads, and g_clock makes it tick. A countdown test sets g_now first and then
 * advances the clock by one second, so that the tick sees the new time. Both are installed before
 * each test and taken out after it.
 */
#include "EditorTests.h"
#include "support/Screenshot.h"

#include "support/DataModelFixture.h"
#include "EditorFixture.h"
#include "support/FakeClock.h"
#include "controls/KeyloftColors.h"
#include "editor/MVStringDisplayFormatter.h"
#include "editor/MVTOTPProgressView.h"
#include "editor/OLFieldLabelCell.h"
#include "editor/OLFieldLabelCellView.h"
#include "editor/OLFieldTOTPCellView.h"
#include "editor/OLFieldValueCellView.h"
#include "editor/OLFieldValueTableColumn.h"
#include "editor/OLFieldWebsiteCellView.h"
#include "controls/OLLinkButton.h"
#include "controls/OLNonEditableSecureTextField.h"
#include "editor/OLQuickLookWindowController.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {
// The time source reads this afresh on each call, so a plain assignment changes the time; by
// itself it causes no tick.
qint64 g_now = 0;
FakeClock* g_clock = nullptr;

// Each field gets a new type of its own, so a test can rename that type without touching another
// field. Nothing is saved here.
DMFieldPtr memoryField(int mode, const QString& value) {
    auto type = DMTypePtr::create();
    type->setName(QStringLiteral("Label"));
    type->setMode(mode);
    auto field = DMFieldPtr::create(type);
    field->setValue(value);
    return field;
}

QColor textColor(QWidget* widget) {
    return widget->palette().color(QPalette::Text);
}
} // namespace

void TestFieldCells::init() {
    g_now = 0;
    g_clock = new FakeClock;
    MVTOTPProgressView::setTickClock(g_clock);
    MVTOTPProgressView::setTimeSource([] { return utcSeconds(g_now); });
}

// The hooks are static and outlast a test, so the progress view gives up its pointer to the clock
// before the clock is deleted.
void TestFieldCells::cleanup() {
    MVTOTPProgressView::setTimeSource({});
    MVTOTPProgressView::setTickClock(nullptr);
    delete g_clock;
    g_clock = nullptr;
}

// An expected code follows from the secret and a counter, the time divided by the period and
// rounded down. The first address names no period and gets 30 seconds, so time 59 means counter 1.
void TestFieldCells::oneTimeCode_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("code");
    const QString address = QStringLiteral("otpauth://totp/Bank:ann?secret=%1&algorithm=%2&digits=8");
    QTest::newRow("SHA1 at 59") << address.arg(kRfcSha1Secret, "SHA1") << qint64(59) << "94287082";
    QTest::newRow("SHA256 at 59") << address.arg(kRfcSha256Secret, "SHA256") << qint64(59) << "46119246";
    QTest::newRow("SHA512 at 59") << address.arg(kRfcSha512Secret, "SHA512") << qint64(59) << "90693936";
    // The leading zero has to survive, which is why codes are compared as text and not as numbers.
    QTest::newRow("SHA1 at 1111111109") << address.arg(kRfcSha1Secret, "SHA1") << qint64(1111111109) << "07081804";
    QTest::newRow("SHA256 at 1234567890")
        << address.arg(kRfcSha256Secret, "SHA256") << qint64(1234567890) << "91819424";
    // This time does not fit in 32 bits, so it must stay 64 bits wide all the way to the division
    // by the period.
    QTest::newRow("SHA512 at 20000000000")
        << address.arg(kRfcSha512Secret, "SHA512") << qint64(20000000000) << "47863826";
    // With 60 seconds, 59 gives counter 0 and 119 gives counter 1, so the second row expects the
    // same code as SHA1 at 59 above.
    const QString minute = QStringLiteral("otpauth://totp/Bank?secret=%1&digits=8&period=60").arg(kRfcSha1Secret);
    QTest::newRow("60 s period, first minute") << minute << qint64(59) << "84755224";
    QTest::newRow("60 s period, second minute") << minute << qint64(119) << "94287082";
    // A bare secret takes the defaults of SHA1, 30 seconds and six digits: the last six of
    // 94287082.
    QTest::newRow("plain secret, 6 digits") << kRfcSha1Secret << qint64(59) << "287082";
    QTest::newRow("not base32") << "not base32!" << qint64(59) << "Invalid Key";
}

void TestFieldCells::oneTimeCode() {
    QFETCH(QString, value);
    QFETCH(qint64, time);
    QFETCH(QString, code);
    // Set before the cell gets its field, because the code is compared straight away with no tick
    // in between.
    g_now = time;
    OLFieldTOTPCellView cell;
    cell.setIsEditing(false);
    cell.setObjectValue(memoryField(DMModeTOTPMode, value));
    QCOMPARE(cell.TOTPField()->text(), code);
    const bool valid = code != QLatin1String("Invalid Key");
    QCOMPARE(cell.progressView()->isAnimating(), valid);
    // The cell is not shown in this test, so isVisible() would be false for its children whatever
    // their state; isHidden() tells whether a child itself is hidden.
    QCOMPARE(cell.progressView()->isHidden(), !valid);

    // While editing the secret is shown for editing and the countdown stops.
    cell.setIsEditing(true);
    QCOMPARE(cell.textField()->text(), value);
    QVERIFY(!cell.textField()->isReadOnly());
    QVERIFY(cell.TOTPField()->isHidden());
    QVERIFY(!cell.progressView()->isAnimating());
}

// Starts 20 seconds into the first period, with counter 0 and 10 seconds left. The formatter set
// here splits the six digits into two groups; oneTimeCode() sets none and expects them unbroken.
void TestFieldCells::oneTimeCountdownColoursAndPeriod() {
    g_now = 20;
    MVStringDisplayFormatter formatter(MVStringDisplayFormatter::OneTimeCode);
    OLFieldTOTPCellView cell;
    cell.setFormatter(&formatter);
    cell.setObjectValue(memoryField(DMModeTOTPMode, kRfcSha1Secret));
    QCOMPARE(cell.TOTPField()->text(), QStringLiteral("755 224")); // counter 0
    QCOMPARE(cell.progressView()->secondsRemaining(), 10);
    const QColor normal = textColor(cell.TOTPField());
    QVERIFY(normal != KeyloftColors::redAlertColor());

    // Four ticks bring the count from 10 down to 6, which must still have the normal colour; the
    // alert starts at 5.
    for (g_now = 21; g_now <= 24; ++g_now)
        g_clock->advance(std::chrono::seconds(1));
    QCOMPARE(textColor(cell.TOTPField()), normal);
    g_now = 25; // five seconds left
    g_clock->advance(std::chrono::seconds(1));
    QCOMPARE(textColor(cell.TOTPField()), KeyloftColors::redAlertColor());
    QCOMPARE(cell.progressView()->countdownLabel()->text(), QStringLiteral("5"));

    // The tick at 30 moves to counter 1 and resets the colour. The loop leaves g_now at 31 with no
    // further tick, so the 30 seconds expected below are those of the last tick, not a fresh
    // reading.
    for (g_now = 26; g_now <= 30; ++g_now)
        g_clock->advance(std::chrono::seconds(1));
    QCOMPARE(cell.TOTPField()->text(), QStringLiteral("287 082")); // counter 1
    QCOMPARE(textColor(cell.TOTPField()), normal);
    QCOMPARE(cell.progressView()->secondsRemaining(), 30);

    // The magnified form keeps its look whatever the row's style.
    cell.setForMagnifyDisplay(true);
    cell.setBackgroundStyle(OLFieldCellView::BackgroundStyle::Emphasized);
    QVERIFY(!cell.progressView()->isSelected());
}

// The window is the measured text plus 40 in width and 16 in height, each capped on its own, here
// at 1200 and 700 for a 1200 by 800 screen. So 1190 + 40 = 1230 becomes 1200, and 900 + 16 = 916
// becomes 700. The last row lands exactly on both limits.
void TestFieldCells::magnifiedWindowSize_data() {
    QTest::addColumn<QSize>("measured");
    QTest::addColumn<QSize>("window");
    QTest::newRow("small") << QSize(300, 60) << QSize(340, 76);
    QTest::newRow("wider than the screen") << QSize(1190, 60) << QSize(1200, 76);
    QTest::newRow("taller than the screen") << QSize(500, 900) << QSize(540, 700);
    QTest::newRow("just fits") << QSize(1160, 684) << QSize(1200, 700);
}

void TestFieldCells::magnifiedWindowSize() {
    QFETCH(QSize, measured);
    QFETCH(QSize, window);
    QCOMPARE(OLQuickLookWindowController::windowSizeFor(measured, QSize(1200, 800)), window);
}

void TestFieldCells::magnifiedValueShownInClear() {
    const DMFieldPtr field = memoryField(DMModePasswordMode, QStringLiteral("s3cret-value"));
    field->type()->setName(QStringLiteral("Password"));
    // The magnified window must ignore this flag and use the plain text field, not the secure one.
    field->setDisplayedMasked(true);
    OLQuickLookWindowController controller;
    controller.setField(field);
    QCOMPARE(OLQuickLookWindowController::displayedText(*field), QStringLiteral("s3cret-value"));
    controller.showMagnified();
    QWidget* window = controller.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Password"));
    // Compared with a tolerance, since the opacity may not come back as exactly 0.9.
    QVERIFY(qAbs(window->windowOpacity() - 0.9) < 0.01);
    auto* cell = qobject_cast<OLFieldValueCellView*>(controller.cellView());
    QVERIFY(cell);
    QVERIFY(cell->textField()->isVisible());
    QVERIFY(!cell->secureTextField()->isVisible());
    QCOMPARE(cell->textField()->text(), QStringLiteral("s3cret-value"));
    QCOMPARE(cell->textField()->font().pointSize(), 50);
    // The window fits the measured text, and the value fits its column.
    const QSize measured = OLQuickLookWindowController::measuredSize(
        field->value(), OLQuickLookWindowController::magnifyFont(), window->screen()->availableGeometry().width());
    QCOMPARE(controller.columnWidth(), measured.width());
    QVERIFY(cell->textField()->width() >= measured.width());
    // The same 40 that windowSizeFor() adds; it shows in full because this short value stays below
    // the screen's width.
    QCOMPARE(window->width(), measured.width() + 40);
    TestSupport::saveScreenshot(window, QStringLiteral("magnified-password.png"));

    // Escape closes the window.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
}

void TestFieldCells::magnifiedOneTimeCodeCountsDown() {
    g_now = 20;
    OLQuickLookWindowController controller;
    const DMFieldPtr field = memoryField(DMModeTOTPMode, kRfcSha1Secret);
    controller.setField(field);
    // Measured as the current code with a space after it.
    const QString measured = OLQuickLookWindowController::displayedText(*field);
    // Six digits and the space make seven characters, as many as the grouped "755 224" that the
    // cell shows, so the column has room for the gap.
    QCOMPARE(measured, field->currentTOTPCode().value() + u' ');
    QCOMPARE(measured.size(), 7);
    controller.showMagnified();
    auto* cell = qobject_cast<OLFieldTOTPCellView*>(controller.cellView());
    QVERIFY(cell);
    QVERIFY(cell->forMagnifyDisplay());
    QCOMPARE(cell->TOTPField()->text(), QStringLiteral("755 224"));
    // Ten ticks cross the end of the first period at 30, and the open window must follow to the
    // code for counter 1.
    for (g_now = 21; g_now <= 30; ++g_now)
        g_clock->advance(std::chrono::seconds(1));
    QCOMPARE(cell->TOTPField()->text(), QStringLiteral("287 082"));
}

void TestFieldCells::websiteCellOpensAddress() {
    OpenedUrls opened;
    // The handlers catch both schemes, so no browser starts and the addresses are collected in
    // order.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &opened, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");
    OLFieldWebsiteCellView cell;
    const DMFieldPtr field = memoryField(DMModeURLMode, QStringLiteral("example.com/login"));
    cell.setObjectValue(field);
    cell.setDisplayedMasked(false);
    cell.setIsEditing(false);
    QCOMPARE(cell.clickableButtonLink()->title(), QStringLiteral("example.com/login"));
    QVERIFY(!cell.clickableButtonLink()->isHidden());
    emit cell.clickableButtonLink()->clicked();
    // The cell is not given the field again; it has to notice the new value by itself.
    field->setValue(QStringLiteral("https://example.org"));
    QCOMPARE(cell.clickableButtonLink()->title(), QStringLiteral("https://example.org"));
    cell.clickedURLLink();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(opened.urls, (QList<QUrl>{QUrl("http://example.com/login"), QUrl("https://example.org")}));
}

void TestFieldCells::escapePutsTextBack() {
    OLFieldValueCellView cell;
    const DMFieldPtr field = memoryField(DMModePlainText, QStringLiteral("before"));
    cell.setIsEditing(true);
    cell.setObjectValue(field);
    QSignalSpy changes(&cell, &OLFieldCellView::textDidChange);
    // Sent by hand, because a cell that is not shown gets no focus from the window system.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(cell.textField(), &focusIn);
    // Position 6 is the end of "before", so the keys append to it.
    cell.textField()->setCursorPosition(6);
    QTest::keyClicks(cell.textField(), QStringLiteral(" typed"));
    QCOMPARE(field->value(), QStringLiteral("before typed"));
    QTest::keyClick(cell.textField(), Qt::Key_Escape);
    QCOMPARE(cell.textField()->text(), QStringLiteral("before"));
    QCOMPARE(field->value(), QStringLiteral("before"));
    QCOMPARE(changes.count(), 7); // six keystrokes and the restore
}

// A field without a type gets one from the cell when it is set: unmasked and with an empty name.
// While editing, the pop-up button takes the place of the text field.
void TestFieldCells::unnamedLabelShowsEmptyLabel() {
    DataModelFixture fixture;
    OLFieldLabelCellView cell;
    const DMFieldPtr field = DMFieldPtr::create(DMTypePtr{});
    cell.setObjectValue(field);
    QVERIFY(field->type());
    QCOMPARE(field->type()->name(), QString(""));
    QVERIFY(!field->type()->isMasked());
    cell.setIsEditing(true);
    QVERIFY(!cell.labelPopUpButton()->isHidden());
    QVERIFY(cell.textField()->isHidden());
}

void TestFieldCells::itemDrawnColumns() {
    QCOMPARE(OLFieldLabelCell::textColor(false), QColor::fromRgbF(60 / 255.0, 83 / 255.0, 129 / 255.0));
    QCOMPARE(OLFieldLabelCell::textColor(true), QColor::fromRgbF(1, 1, 1, 0.8));

    auto masked = DMTypePtr::create();
    masked->setMasked(true);
    auto secret = DMFieldPtr::create(masked);
    secret->setValue(QStringLiteral("hunter2"));
    const QList<DMFieldPtr> rows{memoryField(DMModePlainText, QStringLiteral("ann")), secret,
                                 DMFieldPtr::create(masked)};
    OLFieldValueTableColumn column;
    // Rows past the end give a null field, which the column must take as having no masked text.
    column.setFieldsController([&](int row) { return row < rows.size() ? rows.at(row) : DMFieldPtr(); });
    QVERIFY(!column.maskedTextForRow(0));
    QCOMPARE(column.maskedTextForRow(1).value_or(QString()), QString(7, QChar(0x2022)));
    // A masked field without a value gives an empty text, not a missing one; the fallback "none"
    // would show up if it were missing. Row 1 gives one bullet for each of the seven characters of
    // "hunter2".
    QCOMPARE(column.maskedTextForRow(2).value_or(QStringLiteral("none")), QString());
    QVERIFY(!column.maskedTextForRow(9));
}
