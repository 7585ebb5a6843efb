/*
 * Checks three commands on the fields of an entry: copying a value, showing or hiding a masked
 * one, and launching a link. The tests each put the entry from makeBankEntry into an
 * OLEntryViewController of their own, name the field by its table row, and read the effect from
 * the clipboard, the value cells and menu titles, or the addresses noted by a RecordingURLOpener.
 * A field's index in the entry's list serves as its row in the table. Clearing the clipboard is
 * driven by advancing a FakeClock instead of waiting.
 */
#include "EditorTests.h"

#include "support/DataModelFixture.h"
#include "EditorFixture.h"
#include "support/FakeClock.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldValueCellView.h"
#include "editor/OLFieldsTableView.h"
#include "platform/corekeyloft/URLOpener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Compares the name of the field's type, passing over fields that have none, and gives the first
// match, or -1 without one. The result is used directly as a row, so a label asked for has to
// exist in the entry.
int rowOfLabel(const DMEntryPtr& entry, const QString& name) {
    const QList<DMFieldPtr> fields = entry->fields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i)->type() && fields.at(i)->type()->name() == name)
            return i;
    return -1;
}

// launchField counts on the new field ending up last in the entry, because that is where it looks
// for it.
DMFieldPtr addTestField(const DMEntryPtr& entry, const QString& label, int mode, const QString& value) {
    const DMFieldPtr field = makeField(label, mode, false, value);
    entry->addFieldObject(field);
    return field;
}
} // namespace

void TestFieldCommands::copyFieldMarksAndClears_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("expected"); // "code": the current one-time code
    QTest::newRow("a masked password") << "Password" << false << "hunter2";
    QTest::newRow("a one-time password outside editing: its code") << "2-Step Code" << false << "code";
    // The same label gives two results: the current code outside editing, the stored secret while
    // editing.
    QTest::newRow("a one-time password while editing: its secret") << "2-Step Code" << true << kRfcSha1Secret;
}

void TestFieldCommands::copyFieldMarksAndClears() {
    QFETCH(QString, label);
    QFETCH(bool, editing);
    QFETCH(QString, expected);
    // Declared before the board, and the board before the editor: locals are destroyed in reverse
    // order, so neither user outlives the object it points to.
    FakeClock clock;
    MVEraseboard board(&clock);
    board.setClearInterval(10000);
    OLEntryViewController editor;
    editor.setEraseboard(&board);
    const DMEntryPtr entry = makeBankEntry();
    editor.setEntry(entry);
    if (editing)
        editor.startEditing();
    const int row = rowOfLabel(entry, label);
    const DMFieldPtr field = entry->fields().at(row);
    // The code depends on the time, so the data row can only hold the word "code"; the real value
    // is worked out here from the field.
    if (expected == QLatin1String("code")) {
        expected = field->currentTOTPCode().value_or(QString());
        QVERIFY(!expected.isEmpty());
        // If the code equalled the stored secret, the check after the copy could not tell which of
        // the two was taken.
        QVERIFY(expected != field->value());
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text beforehand makes a copy that does nothing fail the comparison, whatever an
    // earlier row left on the clipboard.
    clipboard->setText(QStringLiteral("before"));
    // The fields table's Copy takes the selected row.
    editor.fieldsView()->selectRow(row);
    editor.fieldsView()->copy();
    QCOMPARE(clipboard->text(), expected);
    // Text and hint have to be in the same clipboard contents, since setting new contents replaces
    // the old ones.
    QCOMPARE(clipboard->mimeData()->data(MVEraseboard::passwordManagerHintType()), QByteArray("secret"));
    // Exactly the interval given to the board, so the text has to go when the limit is reached,
    // not some time later.
    clock.advance(10000ms);
    QTRY_VERIFY(clipboard->text().isEmpty());
    if (editing)
        editor.stopEditing();
}

// Shows two masked fields one at a time and follows the editor-wide state derived from them: off
// with one shown, on with both, off again once the PIN is masked.
void TestFieldCommands::toggleMaskingOneField() {
    OLEntryViewController editor;
    const DMEntryPtr entry = makeBankEntry();
    editor.setEntry(entry);
    const int password = rowOfLabel(entry, QStringLiteral("Password"));
    const int pin = rowOfLabel(entry, QStringLiteral("PIN"));
    // Fetches the cell anew on each call, so a check after a toggle does not rest on a pointer to
    // a cell the table may have replaced.
    auto valueCell = [&](int row) {
        return qobject_cast<OLFieldValueCellView*>(editor.cellAt(row, OLFieldsTableView::ValueColumn));
    };
    auto title = [&](const char* action, int row) {
        return editor.validateMenuItem(QString::fromLatin1(action), row).title;
    };
    QVERIFY(valueCell(password)->displayedMasked());
    QCOMPARE(title("toggleMasking", password), QStringLiteral("Show Password"));
    QCOMPARE(editor.validateMenuItem(QStringLiteral("toggleMasking"), password).image, QStringLiteral("UnmaskedEye"));

    editor.toggleMasking(password);
    QVERIFY(!valueCell(password)->displayedMasked());
    QVERIFY(valueCell(pin)->displayedMasked());
    QCOMPARE(title("toggleMasking", password), QStringLiteral("Hide Password"));
    QCOMPARE(title("toggleMasking", pin), QStringLiteral("Show PIN"));
    // Row -1 goes with a command that concerns no single row. One masked field is still hidden
    // here, so the title offers to show all.
    QCOMPARE(title("toggleAllMaskedFields", -1), QStringLiteral("Show All Masked Fields"));

    // With every masked field shown one by one, the editor counts all fields as shown.
    editor.toggleMasking(pin);
    QVERIFY(editor.showProtectedFields());
    QVERIFY(editor.allFieldsUnmasked());
    QCOMPARE(title("toggleAllMaskedFields", -1), QStringLiteral("Hide All Masked Fields"));
    editor.toggleMasking(pin);
    // Masking one field turns the editor-wide state off but must leave the other fields alone: the
    // password stays in clear.
    QVERIFY(!editor.showProtectedFields());
    QVERIFY(valueCell(pin)->displayedMasked());
    QVERIFY(!valueCell(password)->displayedMasked());

    // Not while editing: disabled and hidden.
    editor.startEditing();
    const auto editing = editor.validateMenuItem(QStringLiteral("toggleMasking"), password);
    QVERIFY(!editing.enabled);
    QVERIFY(editing.hidden);
    editor.stopEditing();
}

void TestFieldCommands::launchField_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("opened"); // empty: nothing is opened
    QTest::newRow("http address") << int(DMModeURLMode) << "http://example.com/a"
                                  << "Open Link"
                                  << "http://example.com/a";
    QTest::newRow("no scheme: http") << int(DMModeURLMode) << "example.com"
                                     << "Open Link"
                                     << "http://example.com";
    QTest::newRow("javascript address") << int(DMModeURLMode) << "javascript:alert(1)"
                                        << "Open Link"
                                        << "";
    QTest::newRow("e-mail") << int(DMModeEmailMode) << "ann@example.com"
                            << "Compose Email"
                            << "mailto:ann@example.com";
    // Only part of the query survives: the subject is kept and the attach part dropped, so a
    // stored value cannot name a local file to be sent along.
    QTest::newRow("e-mail asking for an attachment")
        << int(DMModeEmailMode) << "ann@example.com?attach=/home/ann/.ssh/id_rsa&subject=hi"
        << "Compose Email"
        << "mailto:ann@example.com?subject=hi";
    QTest::newRow("phone: tel is refused") << int(DMModePhoneMode) << "555 123 4567"
                                           << "Dial Number"
                                           << "";
    QTest::newRow("plain text") << int(DMModePlainText) << "just text"
                                << "Open Link"
                                << "";
}

// An empty "opened" means the menu item is disabled and hidden, and that launchField, called all
// the same, opens nothing. The refusal therefore has to be in the command itself and not just in
// the menu.
void TestFieldCommands::launchField() {
    QFETCH(int, mode);
    QFETCH(QString, value);
    QFETCH(QString, title);
    QFETCH(QString, opened);
    RecordingURLOpener opener;
    // What the handler opens goes to the recording opener, so the test can compare addresses
    // without starting a browser or mail program.
    MVBundledURLHandler handler(MVBundledURLHandler::defaultResourcePath(), &opener);
    OLEntryViewController editor;
    editor.setURLHandler(&handler);
    const DMEntryPtr entry = makeBankEntry();
    addTestField(entry, QStringLiteral("Link"), mode, value);
    editor.setEntry(entry);
    const int row = int(entry->fields().size()) - 1;
    const auto validation = editor.validateMenuItem(QStringLiteral("launchField"), row);
    QCOMPARE(validation.title, title);
    QCOMPARE(validation.enabled, !opened.isEmpty());
    QCOMPARE(validation.hidden, opened.isEmpty());
    editor.launchField(row);
    QCOMPARE(opener.opened(), opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
}
