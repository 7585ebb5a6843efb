/*
 * Checks the note editor from typing to storage: naming a note after its text, saving during and
 * after editing, links and the find bar. The tests drive an OLNoteViewController with key presses
 * and clicks, then compare the note in memory, the note read back by its key, and the counts of
 * saves, owner calls and ended sessions. A data model fixture and a fake shared clock are set up
 * before a test and taken down after it, so the autosave delay passes by advancing the clock.
 * Editing has to be started before typed text can reach the note, and stopping it stores what is
 * left.
 */
#include "EditorTests.h"
#include "support/Screenshot.h"

#include "support/DataModelFixture.h"
#include "EditorFixture.h"
#include "support/FakeClock.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "editor/NoteDataDetector.h"
#include "editor/NoteTextView.h"
#include "platform/foundation/NotificationCenter.h"
#include "editor/OLNoteViewController.h"
#include "platform/foundation/Timer.h"
#include "platform/corekeyloft/URLOpener.h"
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <memory>

using namespace std::chrono_literals;

namespace {
// Made anew by init() for each test and each data row, so notes and session counts do not carry
// over.
std::unique_ptr<DataModelFixture> g_fixture;
std::unique_ptr<FakeClock> g_clock;

// Saved before it is returned, so the note can be found by its key, and this first save falls
// before any SaveCounter a test attaches.
DMEntryPtr savedNote(const QString& text) {
    const DMEntryPtr note = DMEntry::entryWithNote(text);
    note->save();
    return note;
}

// Types at the end of the note as a user would.
void typeAtEnd(OLNoteViewController& editor, const QString& text) {
    // Key presses insert at the caret, so it is moved behind the existing text first; "Trip" and "
    // plan" then make "Trip plan".
    editor.noteTextView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor.noteTextView(), text);
}

// Looks the note up by key and loads it, so a comparison shows what was saved and not merely what
// the editor's own object holds.
DMEntryPtr stored(const DMEntryPtr& note) {
    const DMEntryPtr fresh = DMEntry::entryWithKey(note->key());
    fresh->load();
    return fresh;
}
} // namespace

// Qt Test runs this before each test function, and before each row of a data-driven one. The clock
// is shared before a test creates its editor, so the editor's timers can run on it.
void TestNoteEditor::init() {
    g_fixture = std::make_unique<DataModelFixture>();
    g_clock = std::make_unique<FakeClock>();
    Clock::setShared(g_clock.get());
}

void TestNoteEditor::cleanup() {
    // The shared pointer is cleared before the clock is destroyed; the other way round it would
    // point to a deleted object for a while.
    Clock::setShared(nullptr);
    g_clock.reset();
    g_fixture.reset();
}

// The name is the first line that is not blank, without the spaces around it and cut to 64
// characters: 200 times "x" gives 64 times "x". Empty text gives an empty name and does not keep
// "Old name".
void TestNoteEditor::namedAfterText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("first line") << "Groceries\nmilk"
                                << "Groceries";
    QTest::newRow("first non-blank line") << "\n   Door codes  \n1234"
                                          << "Door codes";
    QTest::newRow("empty text") << ""
                                << "";
    QTest::newRow("long text") << QString(200, QLatin1Char('x')) + "\nmore" << QString(64, QLatin1Char('x'));
}

void TestNoteEditor::namedAfterText() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    OLNoteViewController editor;
    const DMEntryPtr note = savedNote(QStringLiteral("Old name\nold text"));
    editor.setEntry(note);
    editor.startEditing();
    editor.noteTextView()->selectAll();
    // Empty text is reached as a user would reach it, by deleting the selection.
    if (text.isEmpty())
        QTest::keyClick(editor.noteTextView(), Qt::Key_Delete);
    else
        editor.noteTextView()->insertPlainText(text); // a paste over the selected text
    // Text and name change in the note's object at once, while editing is still on; the checks
    // after stopEditing() are about the stored copy.
    QCOMPARE(note->noteField()->value(), text);
    QCOMPARE(note->name(), name);
    editor.stopEditing();
    QCOMPARE(stored(note)->name(), name);
    QCOMPARE(stored(note)->noteField()->value(), text);
}

// Follows one note through three saves: two by the timer, five seconds after typing, and one when
// editing ends. Only the last one ends the session.
void TestNoteEditor::savesWhileTypingAndOnceAtTheEnd() {
    OLNoteViewController editor;
    RecordingEditorOwner owner;
    editor.setEditingDelegate(&owner);
    const DMEntryPtr note = savedNote(QStringLiteral("Trip"));
    editor.setEntry(note);
    SaveCounter saves(note.data());
    // A starting value, since only the difference matters; sessions ended before this point must
    // not count.
    const int endsBefore = g_fixture->session.ends;

    editor.startEditing();
    // Starting to edit sets up no timer; the first typed text does.
    QVERIFY(!editor.autosaveTimer());
    typeAtEnd(editor, QStringLiteral(" plan"));
    QVERIFY(editor.autosaveTimer() && editor.autosaveTimer()->isActive());
    // 4900 ms is just short of the delay and saves nothing; the next 100 ms complete the 5000 ms
    // and bring the first save.
    g_clock->advance(4900ms);
    QCOMPARE(saves.count(), 0);
    g_clock->advance(100ms);
    QCOMPARE(saves.count(), 1);
    QCOMPARE(stored(note)->noteField()->value(), QStringLiteral("Trip plan"));
    QCOMPARE(stored(note)->name(), QStringLiteral("Trip plan"));
    g_clock->advance(15s); // nothing typed since: nothing saved, the owner not bothered
    QCOMPARE(saves.count(), 1);
    QCOMPARE(owner.finishes, 1);
    typeAtEnd(editor, QStringLiteral("!"));
    g_clock->advance(5s);
    QCOMPARE(saves.count(), 2);
    QCOMPARE(g_fixture->session.ends, endsBefore); // the session stays open while typing

    typeAtEnd(editor, QStringLiteral("?"));
    bool completed = false;
    // The completion has run by the time the call returns, as the next check reads the flag
    // without waiting.
    editor.endEditingWithCompletion([&] { completed = true; });
    QVERIFY(completed);
    QVERIFY(!editor.autosaveTimer());
    QVERIFY(!editor.clickEditing());
    QVERIFY(editor.noteTextView()->isReadOnly());
    QCOMPARE(saves.count(), 3);
    QCOMPARE(g_fixture->session.ends - endsBefore, 1);
    QCOMPARE(stored(note)->noteField()->value(), QStringLiteral("Trip plan!?"));
    // Twice the delay passes after the end, to show that no timer is left that would save a fourth
    // time.
    g_clock->advance(10s);
    QCOMPARE(saves.count(), 3);
}

void TestNoteEditor::clickInReadOnlyNoteStartsEditing() {
    OLNoteViewController editor;
    const DMEntryPtr note = savedNote(QStringLiteral("Wifi"));
    editor.setEntry(note);
    QSignalSpy clickEditing(&editor, &OLNoteViewController::clickEditingChanged);
    // Mouse events of a scrolling text view arrive at its viewport, so the click is sent there and
    // not to the view itself.
    QTest::mouseClick(editor.noteTextView()->viewport(), Qt::LeftButton);
    QCOMPARE(clickEditing.count(), 1);
    QVERIFY(editor.clickEditing());
    QVERIFY(editor.isEditing());
    QVERIFY(!editor.noteTextView()->isReadOnly());
    QTest::mouseClick(editor.noteTextView()->viewport(), Qt::LeftButton); // already editing
    // The count stays at one: a click during editing only places the caret and does not announce a
    // start again.
    QCOMPARE(clickEditing.count(), 1);
    typeAtEnd(editor, QStringLiteral(" guest"));
    const int endsBefore = g_fixture->session.ends;
    editor.stopEditing();
    QCOMPARE(stored(note)->name(), QStringLiteral("Wifi guest"));
    QCOMPARE(g_fixture->session.ends - endsBefore, 1);
}

// A note entry created without a text field shows as empty. Typing still has to end up in a text
// field of the note, and the name "Bare" gives way to one taken from the text.
void TestNoteEditor::noteWithoutTextFieldKeepsTyping() {
    auto note = DMEntryPtr::create(DMEntry::EntryTypeNote);
    note->setName(QStringLiteral("Bare"));
    note->save();
    OLNoteViewController editor;
    editor.setEntry(note);
    QCOMPARE(editor.noteTextView()->toPlainText(), QString());
    editor.startEditing();
    QTest::keyClicks(editor.noteTextView(), QStringLiteral("Kept"));
    editor.stopEditing();
    QCOMPARE(stored(note)->noteField()->value(), QStringLiteral("Kept"));
    QCOMPARE(stored(note)->name(), QStringLiteral("Kept"));
}

// Switching notes in the middle of editing stores the first note's draft but leaves the session
// open, since the user is still at work. The second note must not take over the mark that ends the
// session on saving.
void TestNoteEditor::showingAnotherNoteKeepsTypedText() {
    OLNoteViewController editor;
    const DMEntryPtr first = savedNote(QStringLiteral("First"));
    const DMEntryPtr second = savedNote(QStringLiteral("Second"));
    editor.setEntry(first);
    editor.startEditing();
    typeAtEnd(editor, QStringLiteral(" draft"));
    const int endsBefore = g_fixture->session.ends;
    editor.setEntry(second);
    QCOMPARE(stored(first)->noteField()->value(), QStringLiteral("First draft"));
    QCOMPARE(g_fixture->session.ends, endsBefore);
    QCOMPARE(editor.noteTextView()->toPlainText(), QStringLiteral("Second"));
    QVERIFY(!second->endSessionWhenSaving());
}

// The writing direction is set from the text of each note shown, so a Latin note after a Hebrew
// one has to switch it back.
void TestNoteEditor::rightToLeftNoteAndPasswordSuggestion() {
    OLNoteViewController editor;
    const DMEntryPtr note = savedNote(QStringLiteral("\u05E9\u05DC\u05D5\u05DD")); // Hebrew
    editor.setEntry(note);
    QCOMPARE(editor.noteTextView()->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    const DMEntryPtr latin = savedNote(QStringLiteral("Hello"));
    editor.setEntry(latin);
    QCOMPARE(editor.noteTextView()->document()->defaultTextOption().textDirection(), Qt::LeftToRight);

    editor.acceptPasswordSuggestion(QStringLiteral("Xy7!")); // not editing: nothing
    QCOMPARE(latin->noteField()->value(), QStringLiteral("Hello"));
    editor.startEditing();
    // The suggestion goes in at the caret: at the start, "Xy7! " before "Hello" gives "Xy7!
    // Hello". It then counts as typing, so the name follows and the autosave timer exists.
    editor.noteTextView()->moveCursor(QTextCursor::Start);
    editor.acceptPasswordSuggestion(QStringLiteral("Xy7! "));
    QCOMPARE(latin->noteField()->value(), QStringLiteral("Xy7! Hello"));
    QCOMPARE(latin->name(), QStringLiteral("Xy7! Hello"));
    QVERIFY(editor.autosaveTimer());
    editor.stopEditing();
    QCOMPARE(stored(latin)->noteField()->value(), QStringLiteral("Xy7! Hello"));
}

// A save that fails must not lose the text: the note stays marked as edited, and the next end of
// editing saves it even though nothing more was typed.
void TestNoteEditor::failedSaveIsKeptForTheNextSave() {
    OLNoteViewController editor;
    RecordingEditorOwner owner;
    editor.setEditingDelegate(&owner);
    const DMEntryPtr note = savedNote(QStringLiteral("Keys"));
    editor.setEntry(note);
    editor.startEditing();
    typeAtEnd(editor, QStringLiteral(" spare"));
    // Closing the database while text is waiting makes the save in stopEditing() fail.
    g_fixture->manager()->closeDatabase();
    // Has to come before the call that logs the warning; Qt Test also fails the test if the
    // expected message never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Saving the note failed")));
    editor.stopEditing();
    // The owner hears of an update only when a save succeeds, but of the finish in either case.
    QCOMPARE(owner.updates, 0);
    QCOMPARE(owner.finishes, 1); // the owner's blocking operation still ends
    QVERIFY(editor.editingHasTakenPlace());

    QVERIFY(g_fixture->manager()->openDatabaseWithCachedPassword());
    // No key is pressed between start and stop, so the one update can only come from the text kept
    // after the failure.
    editor.startEditing();
    editor.stopEditing();
    QCOMPARE(owner.updates, 1);
    QCOMPARE(stored(note)->noteField()->value(), QStringLiteral("Keys spare"));
}

void TestNoteEditor::detectedLinks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("web address ending a sentence")
        << "See https://example.com/a?b=1." << QStringList{"https://example.com/a?b=1"};
    QTest::newRow("www without a scheme") << "(www.example.org)" << QStringList{"http://www.example.org"};
    QTest::newRow("bracket inside the address")
        << "https://en.example.org/wiki/Foo_(bar), ok" << QStringList{"https://en.example.org/wiki/Foo_(bar)"};
    QTest::newRow("mail address") << "write to ann.lee+box@mail.example.com now"
                                  << QStringList{"mailto:ann.lee+box@mail.example.com"};
    // Links come in the order of the text, not grouped by kind: the mail address stands first
    // here.
    QTest::newRow("both, several lines") << "a@b.io\nhttp://x.example\n"
                                         << QStringList{"mailto:a@b.io", "http://x.example"};
    QTest::newRow("no addresses") << "pin 1234, door 4321, v1.2 file.txt" << QStringList{};
    QTest::newRow("scheme alone") << "https:// and www." << QStringList{};
}

void TestNoteEditor::detectedLinks() {
    QFETCH(QString, text);
    QFETCH(QStringList, links);
    QStringList found;
    for (const NoteDataDetector::Match& match : NoteDataDetector::detect(text))
        found << match.url.toString();
    QCOMPARE(found, links);
}

void TestNoteEditor::linksOnlyWhileReading() {
    // Set before the editor is created, so detection is on when the note is shown.
    UserDefaults::standard().setBool(NoteDataDetectionKey, true);
    RecordingURLOpener opener;
    MVBundledURLHandler handler(MVBundledURLHandler::defaultResourcePath(), &opener);
    OLNoteViewController editor;
    editor.setURLHandler(&handler);
    editor.resize(400, 300);
    editor.show();
    const DMEntryPtr note = savedNote(QStringLiteral("Router\nhttps://router.example/admin\nann@example.com"));
    editor.setEntry(note);
    const QList<QUrl> expected{QUrl("https://router.example/admin"), QUrl("mailto:ann@example.com")};
    QCOMPARE(editor.detectedLinks(), expected);
    TestSupport::saveScreenshot(&editor, QStringLiteral("note-links.png"));
    // Marking links changes neither the note nor the editing state.
    QVERIFY(!editor.editingHasTakenPlace());
    QVERIFY(!editor.clickEditing());

    // A click on a link opens it and starts no editing; Return on a link does the same.
    NoteTextView* view = editor.noteTextView();
    QTextCursor onLink(view->document());
    // "Router" and its line break take positions 0 to 6 and the web address starts at 7, so 10
    // lies inside it. The two pixels added to the caret's centre move the click off the gap
    // between two letters.
    onLink.setPosition(10);
    const QPoint linkPoint = view->cursorRect(onLink).center() + QPoint(2, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, linkPoint);
    QCOMPARE(opener.opened(), QList<QUrl>{expected.first()});
    QVERIFY(!editor.isEditing());
    // The character count includes the closing paragraph mark, so the last caret position is the
    // count less 1; less 3 is two letters before the end, inside the mail address.
    onLink.setPosition(view->document()->characterCount() - 3);
    view->setTextCursor(onLink);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(opener.opened(), expected);

    // Editing has no links; they come back when it ends.
    editor.startEditing();
    QVERIFY(editor.detectedLinks().isEmpty());
    editor.stopEditing();
    QCOMPARE(editor.detectedLinks(), expected);
    // Marking and removing links must leave the stored text as it was.
    QCOMPARE(stored(note)->noteField()->value(), note->noteField()->value());

    // The setting's notification turns them off and on.
    NotificationCenter::defaultCenter().post(NoteDataDetectionKey, nullptr, {{QStringLiteral("value"), false}});
    QVERIFY(editor.detectedLinks().isEmpty());
    NotificationCenter::defaultCenter().post(NoteDataDetectionKey, nullptr, {{QStringLiteral("value"), true}});
    QCOMPARE(editor.detectedLinks(), expected);
    // The defaults are shared by the whole process, so the key is taken out again for the tests
    // that follow.
    UserDefaults::standard().removeObject(NoteDataDetectionKey);
}

void TestNoteEditor::findBar() {
    OLNoteViewController editor;
    editor.resize(400, 300);
    editor.show();
    editor.setEntry(savedNote(QStringLiteral("Door codes\nfront: 1234\nBack door: 9876")));
    QVERIFY(!editor.searchInNoteBox()->isVisible());
    // A widget can only hold the keyboard focus in an active window, and the focus checks below
    // depend on it.
    editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    editor.noteTextView()->setFocus();
    QTest::keySequence(editor.noteTextView(), QKeySequence::Find);
    QVERIFY(editor.searchInNoteBox()->isVisible());
    QTRY_VERIFY(editor.searchInNoteField()->hasFocus());
    // Writes the selection as start and length, so "28+4" is four characters from position 28 and
    // "0+0" is no selection with the caret at the top.
    const auto selected = [&editor] {
        const QTextCursor cursor = editor.noteTextView()->textCursor();
        return QStringLiteral("%1+%2").arg(cursor.selectionStart()).arg(cursor.selectedText().size());
    };
    // Two matches, any case: the first, the second, the first again, nothing, then over again.
    QTest::keyClicks(editor.searchInNoteField(), QStringLiteral("DOOR"));
    QStringList seen;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(editor.searchInNoteField(), Qt::Key_Return);
        seen << selected();
    }
    // The second match is at 28: "Door codes" with its line break takes 11 characters, "front:
    // 1234" with its own 12, and "Back " 5. After the last match the search goes on from the top.
    QCOMPARE(seen, (QStringList{"0+4", "28+4", "0+4", "28+4", "0+4"}));
    TestSupport::saveScreenshot(&editor, QStringLiteral("note-find-bar.png"));

    // One match: shown, shown again from the top, nothing, and over again.
    editor.searchInNoteField()->setText(QStringLiteral("front"));
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(editor.searchInNoteField(), Qt::Key_Return);
        seen << selected();
    }
    // The third Return clears the selection and puts the caret at the start, from where the fourth
    // finds the match at 11 again.
    QCOMPARE(seen, (QStringList{"11+5", "11+5", "0+0", "11+5"}));

    // Escape closes the bar and gives the note the focus.
    QTest::keyClick(editor.searchInNoteField(), Qt::Key_Escape);
    QVERIFY(!editor.searchInNoteBox()->isVisible());

    // A search hit from the main window shows the first match; another note empties the bar.
    editor.showSearchHit(QStringLiteral("9876"));
    QVERIFY(editor.searchInNoteBox()->isVisible());
    QCOMPARE(selected(), QStringLiteral("34+4"));
    editor.setEntry(savedNote(QStringLiteral("Other")));
    QVERIFY(editor.searchInNoteField()->text().isEmpty());
}
