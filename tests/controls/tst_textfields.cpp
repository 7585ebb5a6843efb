/*
 * Checks how an inset side and amount become text margins, how a caret or selection survives
 * switching between the masked and the plain password field, and which field ends up with focus
 * and reports Return. Table rows drive the two calculations, while the toggling tests use a shown
 * and activated window, since a widget holds keyboard focus only in an active one. Focus after a
 * toggle is polled for, not read at once, and caret and selection are read once it has arrived.
 */
#include "ControlsTests.h"
#include "controls/OLInsetSecureTextField.h"
#include "controls/OLInsetTextFieldCell.h"
#include "controls/OLMaskSelection.h"
#include "controls/OLMaskToggleView.h"
#include "controls/OLMaskToggleViewDelegate.h"
#include "controls/OLNonEditableSecureTextField.h"

#include <QVBoxLayout>
#include <QtTest>

namespace {

// Keeps the senders in the order of the calls, so a single comparison shows which field reported,
// how often and in what order.
class ReturnRecorder : public OLMaskToggleViewDelegate {
public:
    QList<QObject*> senders;
    void maskViewReturnKeyPressed(QObject* sender) override { senders.append(sender); }
};

// A shown, active window holding a mask toggle view and a second field to take focus.
struct MaskWindow {
    QWidget window;
    // Created without a parent; adding them to the layout makes them children of the window, which
    // deletes them.
    OLMaskToggleView* mask = new OLMaskToggleView;
    QLineEdit* elsewhere = new QLineEdit;

    // Activation is only requested here. A test has to wait for the window to become active before
    // it checks focus.
    MaskWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(mask);
        layout->addWidget(elsewhere);
        window.show();
        window.activateWindow();
    }
};

} // namespace

// Lets the struct travel through a test data column and QFETCH. The macro has to stand at global
// scope, hence its place after the anonymous namespace.
Q_DECLARE_METATYPE(OLMaskSelection)

class TestTextFields : public QObject {
    Q_OBJECT
private slots:
    // An inset of 12 on a rectangle 100 wide leaves 88: side 1 also moves the left edge to 12,
    // side 2 keeps it at 0. Sides 0 and 7 leave the rectangle as it was.
    void insetRect_data() {
        QTest::addColumn<unsigned>("side");
        QTest::addColumn<QRectF>("expected");
        QTest::addColumn<QMargins>("margins");
        QTest::newRow("none") << 0u << QRectF(0, 0, 100, 20) << QMargins();
        QTest::newRow("left") << 1u << QRectF(12, 0, 88, 20) << QMargins(12, 0, 0, 0);
        QTest::newRow("right") << 2u << QRectF(0, 0, 88, 20) << QMargins(0, 0, 12, 0);
        QTest::newRow("unknown side") << 7u << QRectF(0, 0, 100, 20) << QMargins();
    }

    void insetRect() {
        QFETCH(unsigned, side);
        QFETCH(QRectF, expected);
        QFETCH(QMargins, margins);
        const OLInsetTextFieldCell cell(side, 12.0);
        QCOMPARE(cell.adjustRectForInset(QRectF(0, 0, 100, 20)), expected);

        OLInsetSecureTextField field;
        // The starting margins differ from the expected ones on purpose. For the left row (3, 2,
        // 3, 4) becomes (12, 2, 0, 4): the inset replaces both horizontal margins, even with zero,
        // and keeps the vertical ones.
        field.setTextMargins(3, 2, 3, 4);
        field.setInsetSide(side);
        field.setInsetAmount(12.0);
        QCOMPARE(field.textMargins(), QMargins(margins.left(), 2, margins.right(), 4));
        QCOMPARE(field.echoMode(), QLineEdit::Password);
    }

    void maskSelection_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<int>("caret");
        QTest::addColumn<OLMaskSelection>("expected");
        // Without editing, the selection and caret passed in are ignored, and the result is a
        // caret after the last of the 8 characters.
        QTest::newRow("not editing: end of text") << false << 1 << 2 << 3 << OLMaskSelection{8, 0, false};
        // A start of -1 is what QLineEdit reports when nothing is selected, so the caret alone
        // counts.
        QTest::newRow("caret only") << true << -1 << 0 << 3 << OLMaskSelection{3, 0, false};
        QTest::newRow("selection, caret at its end") << true << 2 << 4 << 6 << OLMaskSelection{2, 4, false};
        // Start 2 and length 4 cover positions 2 to 6. The last field is true when the caret sits
        // at 2, and false in the row above, where it sits at 6.
        QTest::newRow("selection, caret at its start") << true << 2 << 4 << 2 << OLMaskSelection{2, 4, true};
    }

    void maskSelection() {
        QFETCH(bool, editing);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(int, caret);
        QFETCH(OLMaskSelection, expected);
        QCOMPARE(OLMaskSelection::capture(editing, 8, selectionStart, selectionLength, caret), expected);
    }

    void toggleWithoutEditingPutsCaretAtEnd() {
        MaskWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.mask->securePasswordField()->setText(QStringLiteral("s3cret pass"));
        // Focus is moved away first, because the password field could have received it when the
        // window opened, and the toggle would then count as editing.
        w.elsewhere->setFocus();
        QTRY_VERIFY(w.elsewhere->hasFocus());
        // A caret left at 2 in a field without focus must not be carried over; the plain field is
        // expected to have it at 11, the length of the text.
        w.mask->securePasswordField()->setCursorPosition(2);

        w.mask->toggleMasking();
        QLineEdit* plain = w.mask->plaintextPasswordField();
        QCOMPARE(w.mask->activeTextField(), plain);
        QVERIFY(w.mask->securePasswordField()->isHidden());
        QCOMPARE(plain->text(), QStringLiteral("s3cret pass"));
        QCOMPARE(plain->echoMode(), QLineEdit::Normal);
        QTRY_VERIFY(plain->hasFocus());
        QCOMPARE(plain->cursorPosition(), 11);
        // The caret would also be at 11 with the whole text selected, so the selection is checked
        // separately.
        QVERIFY(!plain->hasSelectedText());
    }

    void toggleWhileEditingKeepsSelectionAndFocus() {
        MaskWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        OLInsetSecureTextField* secure = w.mask->securePasswordField();
        QLineEdit* plain = w.mask->plaintextPasswordField();
        secure->setFocus();
        QTRY_VERIFY(secure->hasFocus());
        QTest::keyClicks(secure, QStringLiteral("hunter22"));
        secure->setSelection(6, -4); // characters 2..5, caret at 2

        w.mask->toggleMasking();
        QTRY_VERIFY(plain->hasFocus());
        QCOMPARE(plain->selectionStart(), 2);
        QCOMPARE(plain->selectedText(), QStringLiteral("nter"));
        // A selection rebuilt from left to right would have its caret at 6. Position 2 shows that
        // the direction was carried over too.
        QCOMPARE(plain->cursorPosition(), 2);

        // Setting the cursor position drops the selection, so the way back carries just a caret.
        plain->setCursorPosition(5);
        w.mask->toggleMasking();
        QCOMPARE(w.mask->activeTextField(), secure);
        QTRY_VERIFY(secure->hasFocus());
        QCOMPARE(secure->text(), QStringLiteral("hunter22"));
        QCOMPARE(secure->cursorPosition(), 5);
        QVERIFY(plain->isHidden());
    }

    // Two toggles before the event loop turns: focus lands on the field shown last.
    void quickDoubleToggleFocusesTheShownField() {
        MaskWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.mask->securePasswordField()->setText(QStringLiteral("abc"));
        w.mask->toggleMasking();
        w.mask->toggleMasking();
        QTRY_VERIFY(w.mask->securePasswordField()->hasFocus());
        // The check above passes as soon as the field has focus. These 20 ms let the event loop
        // deliver a focus change still pending from the first toggle, which would then show up
        // below.
        QTest::qWait(20);
        QVERIFY(w.mask->securePasswordField()->hasFocus());
        QCOMPARE(w.mask->securePasswordField()->text(), QStringLiteral("abc"));
    }

    void placeholderAndReturnKey() {
        OLMaskToggleView mask;
        mask.setPlaceholderString(QStringLiteral("Master Password"));
        QCOMPARE(mask.placeholderString(), QStringLiteral("Master Password"));
        QCOMPARE(mask.securePasswordField()->placeholderText(), QStringLiteral("Master Password"));
        QCOMPARE(mask.plaintextPasswordField()->placeholderText(), QStringLiteral("Master Password"));

        ReturnRecorder delegate;
        // This press must do no harm and leave no trace: the list compared at the end has just the
        // two later senders.
        QTest::keyClick(mask.securePasswordField(), Qt::Key_Return); // no delegate yet
        mask.setDelegate(&delegate);
        QTest::keyClick(mask.securePasswordField(), Qt::Key_Return);
        // The keypad's Enter counts like Return, and the reported sender is the field itself, not
        // the mask view around it.
        QTest::keyClick(mask.plaintextPasswordField(), Qt::Key_Enter);
        QCOMPARE(delegate.senders, (QList<QObject*>{mask.securePasswordField(), mask.plaintextPasswordField()}));
    }

    void nonEditableSecureFieldTakesNoFocusOrSelection() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new QLineEdit;
        auto* field = new OLNonEditableSecureTextField;
        layout->addWidget(other);
        layout->addWidget(field);
        field->setText(QStringLiteral("topsecret"));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());

        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
        // In an ordinary line edit a double click selects text, so this tries selection as well as
        // focus.
        QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!field->hasFocus());
        QVERIFY(!field->hasSelectedText());
        // A focus policy that refuses clicks does not stop a direct setFocus() call in Qt, so that
        // route is tried separately.
        field->setFocus();
        QVERIFY(!field->hasFocus());
        QCOMPARE(field->text(), QStringLiteral("topsecret"));
    }
};

// The object has no parent, so the caller has to delete it.
QObject* createTextFieldTests() {
    return new TestTextFields;
}

#include "tst_textfields.moc"
