/*
 * Drives real buttons with simulated mouse input and reads back the colours, sizes, cursors and
 * signals they report. Each slot builds its own widgets, so no state passes from one test to the
 * next. A slot whose name ends in _data fills a table, and the slot with the name before that
 * ending then runs once per row. Colours are read in two ways: appearance() gives what applies in
 * the present state, while the four colour getters give the set belonging to a button kind.
 */
#include "ControlsTests.h"
#include "controls/KeyloftColors.h"
#include "controls/OLBackButton.h"
#include "controls/OLBackButtonGeometry.h"
#include "controls/OLButton.h"
#include "controls/OLFocusRingStyle.h"
#include "controls/OLInvertedColorButton.h"
#include "controls/OLLinkButton.h"
#include "controls/OLSecondaryColorButton.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace KeyloftColors;

using ButtonMaker = std::function<OLButton*()>;
// Makes the factory and the palette known to the meta-type system, which carries the values of
// test table columns.
Q_DECLARE_METATYPE(ButtonMaker)
Q_DECLARE_METATYPE(OLButtonPalette)

class TestButtons : public QObject {
    Q_OBJECT
private slots:
    // Press and release are sent apart so that the state in between can be read; a single
    // simulated click would be over before the first comparison.
    void pressShowsClickColorsUntilRelease() {
        OLButton button(QStringLiteral("Continue"));
        button.resize(200, 50);
        button.show();
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QCOMPARE(button.appearance().backgroundColor(), keyloftBigButtonColor());

        QTest::mousePress(&button, Qt::LeftButton);
        QVERIFY(button.isClickedDown());
        QCOMPARE(button.appearance().backgroundColor(), keyloftBigButtonClickColor());
        QCOMPARE(button.appearance().textColor(), keyloftBigButtonClickTextColor());

        QTest::mouseRelease(&button, Qt::LeftButton);
        QVERIFY(!button.isClickedDown());
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(button.appearance().backgroundColor(), keyloftBigButtonColor());
        QCOMPARE(button.appearance().textColor(), keyloftBigButtonTextColor());
    }

    // The fade touches the background only: alpha drops to 0.5 while the text keeps its full
    // colour. Enabling the button again must bring back the full background, so a fade may not
    // overwrite the stored colour.
    void disabledButtonIgnoresClicksAndFades() {
        OLButton button(QStringLiteral("Continue"));
        button.resize(200, 50);
        button.show();
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        button.setEnabled(false);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!button.isClickedDown());

        QColor faded = keyloftBigButtonColor();
        faded.setAlphaF(0.5f);
        QCOMPARE(button.appearance().backgroundColor(), faded);
        QCOMPARE(button.appearance().textColor(), keyloftBigButtonTextColor());

        button.setEnabled(true);
        QCOMPARE(button.appearance().backgroundColor(), keyloftBigButtonColor());
    }

    // A button that disables itself from its own action comes back faded.
    void buttonDisabledByItsActionStaysFaded() {
        OLButton button(QStringLiteral("Send"));
        button.resize(200, 50);
        button.show();
        // The handler runs while the button is still dealing with the mouse release. Release code
        // that restored the normal look afterwards would undo the fade, which is what the alpha
        // check below catches.
        connect(&button, &QAbstractButton::clicked, &button, [&] { button.setEnabled(false); });
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(!button.isEnabled());
        // QColor stores alpha as an integer, so 0.5 does not come back exactly; the tolerance
        // absorbs the rounding.
        QVERIFY(qAbs(button.appearance().backgroundColor().alphaF() - 0.5f) < 0.01f);
    }

    // The rows hold factories, not widgets, so a button exists only while its own row runs.
    void familyColors_data() {
        QTest::addColumn<ButtonMaker>("make");
        QTest::addColumn<OLButtonPalette>("expected");
        QTest::newRow("big button") << ButtonMaker([] { return new OLButton; })
                                    << OLButtonPalette{keyloftBigButtonColor(), keyloftBigButtonTextColor(),
                                                       keyloftBigButtonClickColor(), keyloftBigButtonClickTextColor()};
        // Both backgrounds are clear, so a press on such a button shows in the text colour alone.
        // The back button is held to the same four colours.
        const OLButtonPalette inverted{QColor(Qt::transparent), darkGreyLabelColor(), QColor(Qt::transparent),
                                       keyloftBigButtonClickTextColor()};
        QTest::newRow("inverted") << ButtonMaker([] { return new OLInvertedColorButton; }) << inverted;
        QTest::newRow("back") << ButtonMaker([] { return new OLBackButton; }) << inverted;
        QTest::newRow("secondary") << ButtonMaker([] { return new OLSecondaryColorButton; })
                                   << OLButtonPalette{secondaryBigButtonColor(), secondaryBigButtonTextColor(),
                                                      secondaryBigButtonClickColor(),
                                                      secondaryBigButtonClickTextColor()};
    }

    void familyColors() {
        QFETCH(ButtonMaker, make);
        QFETCH(OLButtonPalette, expected);
        // The factories return a plain new object without a parent, so the test has to own it.
        std::unique_ptr<OLButton> button(make());
        QCOMPARE(button->bgColor(), expected.bgColor);
        QCOMPARE(button->txtColor(), expected.txtColor);
        QCOMPARE(button->clickBgColor(), expected.clickBgColor);
        QCOMPARE(button->clickTxtColor(), expected.clickTxtColor);
        // From here on the expectations are the same for the four kinds: a subclass changes
        // colours, not metrics or cursor.
        QCOMPARE(button->customCornerRadius(), 7.0);
        QCOMPARE(button->customFontSize(), 25.0);
        QCOMPARE(button->horizontalTitlePadding(), 0.0);
        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);
    }

    // A clear background stays clear when disabled instead of turning into a grey box.
    void disabledClearBackgroundStaysClear() {
        // Qt::transparent is black with alpha 0. Setting its alpha to 0.5, as is right for a solid
        // colour, would make a half-transparent black box.
        OLInvertedColorButton button;
        button.setEnabled(false);
        QCOMPARE(button.appearance().backgroundColor().alpha(), 0);
    }

    // With no title the width is the padding on both sides, 2 * 12 = 24; a title can only add to
    // that.
    void emptyTitleIsTwicePaddingWide() {
        OLButton button;
        button.setHorizontalTitlePadding(12);
        QCOMPARE(button.sizeHint().width(), 24);
        button.setTitle(QStringLiteral("Next"));
        QVERIFY(button.sizeHint().width() > 24);
    }

    void withoutCursorTheParentsCursorShows() {
        QWidget parent;
        parent.setCursor(Qt::IBeamCursor);
        auto* button = new OLButton(&parent);
        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);
        // Dropping the button's own arrow makes QWidget report the cursor inherited from the
        // parent.
        button->unsetCursor();
        QCOMPARE(button->cursor().shape(), Qt::IBeamCursor);
    }

    // The rows agree on one pattern. At 25 points the inset is 25 / 4, floored to 6, the width 25
    // / 2, floored to 12, and the height 25 + 1 = 26; centred in 50 that gives a top of (50 - 26)
    // / 2 = 12. In a button of height 10 a 14 high chevron starts at -2: it stays centred and
    // sticks out instead of being clamped.
    void backButtonChevron_data() {
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<double>("pt");
        QTest::addColumn<QRectF>("chevron");
        QTest::newRow("tall") << QRectF(0, 0, 100, 30) << 13.0 << QRectF(3, 8, 6, 14);
        QTest::newRow("fractional band floors down") << QRectF(10, 0, 80, 31) << 14.0 << QRectF(13, 8, 7, 15);
        QTest::newRow("lower than the font") << QRectF(0, 0, 60, 10) << 13.0 << QRectF(3, -2, 6, 14);
        QTest::newRow("large font") << QRectF(0, 0, 200, 50) << 25.0 << QRectF(6, 12, 12, 26);
    }

    void backButtonChevron() {
        QFETCH(QRectF, bounds);
        QFETCH(double, pt);
        QFETCH(QRectF, chevron);
        QCOMPARE(OLBackButtonGeometry::chevronRect(bounds, pt), chevron);
    }

    // The first flag has precedence: when it is false the faded colour results even with the
    // second flag set. Only with the first flag true does the second choose between click and
    // chevron colour.
    void backButtonStrokeColor() {
        const QColor chevron(10, 20, 30), click(200, 200, 200);
        QColor faded = chevron;
        faded.setAlphaF(0.5f);
        QCOMPARE(OLBackButtonGeometry::strokeColor(chevron, click, false, true), faded);
        QCOMPARE(OLBackButtonGeometry::strokeColor(chevron, click, true, true), click);
        QCOMPARE(OLBackButtonGeometry::strokeColor(chevron, click, true, false), chevron);
        QCOMPARE(OLBackButton().chevronColor(), darkGreyLabelColor());
    }

    void linkTitle() {
        OLLinkButton link;
        link.setTitle(QStringLiteral("https://example.org"));
        QCOMPARE(link.titleLabel()->text(), QStringLiteral("https://example.org"));
        QVERIFY(link.titleLabel()->font().underline());
        // The expected colour comes from the link's own palette, so the check holds under any
        // desktop theme.
        QCOMPARE(link.titleLabel()->palette().color(QPalette::WindowText), link.palette().color(QPalette::Link));

        link.setTitle(QString()); // no title: the label keeps its text
        QCOMPARE(link.titleLabel()->text(), QStringLiteral("https://example.org"));
        QVERIFY(link.title().isNull());

        // Markup in a title must appear as typed. The check is repeated after emphasizing, because
        // a change of colour must not alter text or format.
        link.setTitle(QStringLiteral("<b>x</b>"));
        QCOMPARE(link.titleLabel()->textFormat(), Qt::PlainText);
        link.setEmphasized(true);
        QCOMPARE(link.titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(link.titleLabel()->text(), QStringLiteral("<b>x</b>"));
    }

    void linkReactsOnlyOnItsText() {
        QWidget window;
        auto& link = *new OLLinkButton(&window);
        // Left alignment keeps the short text away from the right end, so that x = 290 of 300 lies
        // beside it.
        link.titleLabel()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        link.setTitle(QStringLiteral("open"));
        link.resize(300, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(&link, &OLLinkButton::clicked);
        // The rectangles are in the label's coordinates, hence the mapping before they serve as
        // positions in the link.
        const QRect text = link.textRects().value(0);
        QVERIFY(!text.isEmpty());
        const QPoint onText = link.titleLabel()->mapTo(&link, text.center());
        const QPoint beside(290, 15);

        QTest::mouseMove(&link, onText);
        QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(&link, beside);
        // The attribute tells whether the link has a cursor of its own; the shape alone could be
        // one inherited from the window.
        QVERIFY(!link.testAttribute(Qt::WA_SetCursor));

        QTest::mouseClick(&link, Qt::LeftButton, {}, beside);
        QCOMPARE(clicked.count(), 0);
        QTest::mouseClick(&link, Qt::LeftButton, {}, onText);
        QCOMPARE(clicked.count(), 1);
    }

    // A focused pop-up button gets the ring its platform style leaves out; an editable one keeps the
    // platform's own look (its cursor and frame show the focus).
    void focusRingOnPopUpButtons_data() {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("ringed");
        QTest::newRow("pop-up") << false << true;
        QTest::newRow("editable") << true << false;
    }
    // Draws the same option with both styles and compares the images, so a difference means the
    // ring style added something.
    void focusRingOnPopUpButtons() {
        QFETCH(bool, editable);
        QFETCH(bool, ringed);
        OLFocusRingStyle ringStyle;
        QProxyStyle platformStyle;
        QComboBox combo;
        auto render = [&](const QStyle& style) {
            QStyleOptionComboBox option;
            option.initFrom(&combo);
            option.rect = QRect(0, 0, 160, 28);
            option.editable = editable;
            option.currentText = QStringLiteral("Camera");
            // The combo box is not shown and has no focus, so the state that initFrom read is
            // replaced by a focused one.
            option.state = QStyle::State_Enabled | QStyle::State_HasFocus;
            QImage image(option.rect.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            style.drawComplexControl(QStyle::CC_ComboBox, &option, &painter, nullptr);
            return image;
        };
        QCOMPARE(render(ringStyle) != render(platformStyle), ringed);
    }
};

// The object has no parent, so it belongs to the caller.
QObject* createButtonTests() {
    return new TestButtons;
}

#include "tst_buttons.moc"
