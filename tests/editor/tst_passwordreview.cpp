// The password review: its list rules, the breach check's range query against a local fake
// service, and the review pop-up of the entry editor with its one-time prompt.
#include "support/ScriptedPrompts.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"
#include "platform/datamodel/DMType.h"
#include "editor/MVAutoCompleteSuggestionLoader.h"
#include "editor/OLAutoCompleteTextView.h"
#include "editor/OLFieldCellView.h"
#include "editor/OLFieldsTableView.h"
#include "support/DataModelFixture.h"
#include "EditorFixture.h"
#include "support/LoopbackHttpServer.h"
#include "editor/MVPwnedPasswordChecker.h"
#include "editor/OLAutoCompleteRows.h"
#include "editor/OLAutoCompleteWindowController.h"
#include "editor/OLEntryViewController.h"
#include "platform/foundation/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QStandardPaths>
#include <QTest>

namespace {
// Two states matter to the tests: absent, which cleanup() restores, and true, which makes the
// review query the service without a prompt.
const QString PwnedKey = QStringLiteral("OLPreferenceEnablePwnedDetection");
// SHA-1 of "hunter2".
const QByteArray HunterHash = "F3BBBD66A63D4BF1747940578EC3D0103530E21D";

// Sets only the text and leaves every other member at its default. passwordList() marks the breach
// row afterwards.
MVCompletionResult warning(const QString& text) {
    MVCompletionResult row;
    row.value = text;
    return row;
}

// Reduces rows to their texts, so that a failing QCOMPARE deals with plain string lists.
QStringList texts(const MVCompletionResults& rows) {
    QStringList out;
    for (const MVCompletionResult& row : rows)
        out << row.value;
    return out;
}

void saveArtifact(QWidget* widget, const QString& name) {
    TestSupport::saveScreenshot(widget, name);
}

// An address on the loopback interface where nothing listens.
QString closedAddress() {
    // listen() without a port lets the system pick a free one. The port has to be read while the
    // server is still listening. The server is destroyed on return, so a later connection to that
    // port is refused and the checker sees an unreachable service.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}
} // namespace

// QtTest runs the slots in the order declared here and calls each _data slot before the test of
// the same name. The tests share no state except the stored preferences and the installed prompt
// answerer, both of which cleanup() resets.
class TestPasswordReview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void passwordList_data();
    void passwordList();
    void windowSizes();
    void rangeAnswer_data();
    void rangeAnswer();
    void rangeAddressSendsOnlyThePrefix();
    void breachCheck_data();
    void breachCheck();
    void promptShownUntilAnswered();
    void reviewInEditor_data();
    void reviewInEditor();
    void standardSuggestions_data();
    void standardSuggestions();
    void fillTemplates();
    void typingCompletesFromOtherEntries();
    void helperAgentFieldOffersTemplates();
    void typingAPasswordReviewsIt();
    void undoTypingOnce();

private:
    // Lives for one data row at a time: init() creates it and cleanup() destroys it. Entries and
    // editors are locals of the tests, so they are gone before it is.
    std::unique_ptr<DataModelFixture> m_fixture;
};

// QtTest calls this before each data row as well as before each plain test, so no row sees entries
// saved by another.
void TestPasswordReview::init() {
    m_fixture = std::make_unique<DataModelFixture>();
}

// Runs after a failed test too. A failing QCOMPARE or QVERIFY returns from the test at once, so
// resetting at the end of a test body would be skipped and its preferences would leak into the
// next test.
void TestPasswordReview::cleanup() {
    // The keys are removed rather than set to false or empty, because the prompt test depends on
    // starting with no stored answer.
    for (const QString& key : {PwnedKey, MVPasswordReviewConfirmUsePromptKey, MVPwnedPasswordChecker::AddressKey})
        UserDefaults::standard().removeObject(key);
    // The installed answerer is a local of the test that has just ended, so the pointer to it must
    // be dropped before another test can ask for a prompt.
    Prompts::install(nullptr);
    m_fixture.reset();
}

// Type 3 puts "Typing..." and type 4 "Loading..." in the breach section, but only while the check
// is on and no breach row has arrived. With the check off the section is missing altogether,
// whatever the type. The row count includes the headings and the placeholder: a lone breach row
// gives 2 headings + 1 breach row + 1 "none" line = 4.
void TestPasswordReview::passwordList_data() {
    QTest::addColumn<bool>("breachCheckOn");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("breachRow");
    QTest::addColumn<QStringList>("answer"); // "!": the breach row
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("rowCount");
    const QString none = QStringLiteral("No weakness warnings");
    QTest::newRow("check off, no warnings")
        << false << 3 << false << QStringList{} << QStringList{"Password Warnings", none} << 2;
    QTest::newRow("check off, two warnings")
        << false << 3 << false << QStringList{"a", "b"} << QStringList{"Password Warnings", "a", "b"} << 3;
    QTest::newRow("check on, typing") << true << 3 << false << QStringList{"a"}
                                      << QStringList{"Password Review", "Typing...", "Password Warnings", "a"} << 4;
    QTest::newRow("check on, review loading")
        << true << 4 << false << QStringList{}
        << QStringList{"Password Review", "Loading...", "Password Warnings", none} << 4;
    QTest::newRow("check on, breach row alone")
        << true << 4 << true << QStringList{"!"} << QStringList{"Password Review", "!", "Password Warnings", none} << 4;
    QTest::newRow("check on, breach row and a warning")
        << true << 4 << true << QStringList{"!", "a"} << QStringList{"Password Review", "!", "Password Warnings", "a"}
        << 4;
}

// Follows the two steps of building the list: displayedPasswordRows() prepares the rows and
// reports the count, then passwordList() adds headings and placeholders. The reported count has to
// match the finished list, as in "check off, two warnings": 1 heading + 2 warnings = 3.
void TestPasswordReview::passwordList() {
    QFETCH(bool, breachCheckOn);
    QFETCH(int, type);
    QFETCH(bool, breachRow);
    QFETCH(QStringList, answer);
    QFETCH(QStringList, shown);
    QFETCH(int, rowCount);
    MVCompletionResults rows;
    for (const QString& text : answer) {
        MVCompletionResult row = warning(text);
        // The breach row is recognised by this flag and not by its text or position, so the "!"
        // marker of the data table has to be turned into it.
        row.isPwnedWarning = text == QLatin1String("!");
        rows << row;
    }
    int count = 0;
    const MVCompletionResults displayed =
        OLAutoCompleteRows::displayedPasswordRows(rows, breachCheckOn, breachRow, &count);
    const MVCompletionResults list = OLAutoCompleteRows::passwordList(displayed, type, breachCheckOn);
    QCOMPARE(texts(list), shown);
    QCOMPARE(count, rowCount);
    // Headings sit at fixed indexes: row 0 with the check off, rows 0 and 2 with it on.
    // isGroupRow() works from the index alone, so a change to the list's layout must be made there
    // as well; this loop catches the two drifting apart.
    for (int i = 0; i < list.size(); ++i)
        QCOMPARE(list.at(i).type == MVCompletionResult::Group, OLAutoCompleteRows::isGroupRow(i, breachCheckOn));
}

// Heights follow rows * 22 + 2, with 25 more for the helper-agent list: 9 * 22 + 2 + 25 = 225.
void TestPasswordReview::windowSizes() {
    // The nine templates of a helper-agent list without suggestions.
    QCOMPARE(OLAutoCompleteRows::windowSize(OLAutoCompleteRows::HelperAgentAction, 9, 315).height(), 225);
    // 4 * 22 + 2 = 90 for the height; the content width of 120 grows by 22 to 142.
    QCOMPARE(OLAutoCompleteRows::windowSize(OLAutoCompleteRows::Password, 4, 120), QSize(142, 90));
    // Wide content is cut off at 600 instead of growing the window to 2022.
    QCOMPARE(OLAutoCompleteRows::windowSize(OLAutoCompleteRows::Password, 4, 2000).width(), 600);
}

// An answer holds one SUFFIX:COUNT pair per line, where the suffix is the 35 hash digits left
// after the five that were sent. The table separates "known to be absent" (0) from "cannot tell"
// (-1). An empty body or a web page must give the latter, or a broken service would pass for a
// good result.
void TestPasswordReview::rangeAnswer_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("count"); // -1: not a range answer
    const QByteArray suffix = HunterHash.mid(5);
    QTest::newRow("listed") << QByteArray("0018A45C4D1DEF81644B54AB7F969B88D65:1\r\n" + suffix + ":17043\r\n") << 17043;
    // The suffix matches in either case, and a bare line feed ends a line as well as CR LF does.
    QTest::newRow("listed in lower case") << QByteArray(suffix.toLower() + ":3\n") << 3;
    QTest::newRow("not listed") << QByteArray("0018A45C4D1DEF81644B54AB7F969B88D65:1\r\n") << 0;
    // A listed suffix with count 0 means the same as one that is not listed.
    QTest::newRow("padding") << QByteArray(suffix + ":0\r\n") << 0;
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("a web page") << QByteArray("<html><body>Service unavailable</body></html>") << -1;
    // The suffix does match here, so falling back to 0 would report a listed password as not
    // found. The whole answer counts as unreadable instead.
    QTest::newRow("count not a number") << QByteArray(suffix + ":many\r\n") << -1;
}

void TestPasswordReview::rangeAnswer() {
    QFETCH(QByteArray, answer);
    QFETCH(int, count);
    const std::optional<qint64> found = MVPwnedPasswordChecker::countInRangeAnswer(answer, HunterHash.mid(5));
    // Tests for presence first, so the value is read only when there is one; -1 in the table
    // stands for an empty optional.
    QCOMPARE(found.has_value(), count >= 0);
    if (found)
        QCOMPARE(*found, qint64(count));
}

void TestPasswordReview::rangeAddressSendsOnlyThePrefix() {
    // The hash is upper-case hex, 40 digits, which is what the prefix and suffix splits at
    // position 5 rely on.
    QCOMPARE(MVPwnedPasswordChecker::hashOf(QStringLiteral("hunter2")), HunterHash);
    // The base address keeps its own path: "/range/" and the first five digits are appended to
    // ".../api".
    QCOMPARE(MVPwnedPasswordChecker::rangeAddress(QStringLiteral("https://service.example/api"), HunterHash),
             QUrl(QStringLiteral("https://service.example/api/range/F3BBB")));
    // Plain HTTP goes nowhere but to the loopback interface of a test.
    QVERIFY(!MVPwnedPasswordChecker::rangeAddress(QStringLiteral("http://service.example"), HunterHash).isValid());
    // A refused address comes back as an invalid QUrl, so callers have to test isValid() before
    // sending anything.
    QVERIFY(!MVPwnedPasswordChecker::rangeAddress(QStringLiteral("ftp://service.example"), HunterHash).isValid());
}

// A miss and both kinds of failure carry count 0, so the count alone never says that a password
// was not found; the status has to be read with it.
void TestPasswordReview::breachCheck_data() {
    QTest::addColumn<QString>("server"); // "hit", "miss", "error", "offline"
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("count");
    QTest::newRow("hit") << "hit" << int(MVPwnedPasswordChecker::Result::Breached) << qint64(17043);
    QTest::newRow("miss") << "miss" << int(MVPwnedPasswordChecker::Result::NotBreached) << qint64(0);
    QTest::newRow("server error") << "error" << int(MVPwnedPasswordChecker::Result::BadAnswer) << qint64(0);
    QTest::newRow("offline") << "offline" << int(MVPwnedPasswordChecker::Result::Unreachable) << qint64(0);
}

// Runs the checker against the loopback service, or against a closed port for "offline". In that
// case the service is still set up, but the stored address leads past it.
void TestPasswordReview::breachCheck() {
    QFETCH(QString, server);
    QFETCH(int, status);
    QFETCH(qint64, count);
    LoopbackHttpServer service;
    if (server == QLatin1String("hit"))
        service.answer(200, "0018A45C4D1DEF81644B54AB7F969B88D65:1\r\n" + HunterHash.mid(5) + ":17043\r\n");
    else if (server == QLatin1String("miss"))
        service.answer(200, "0018A45C4D1DEF81644B54AB7F969B88D65:1\r\n");
    else
        service.answer(503, "busy");
    // Has to be stored before check() is called, so that the query goes to this machine.
    UserDefaults::standard().setString(MVPwnedPasswordChecker::AddressKey,
                                       server == QLatin1String("offline") ? closedAddress() : service.url({}));
    MVPwnedPasswordChecker checker;
    std::optional<MVPwnedPasswordChecker::Result> result;
    // The result arrives later through the callback. The optional stays empty until then, and
    // QTRY_VERIFY keeps the event loop running so that the reply can be handled.
    checker.check(QStringLiteral("hunter2"), [&result](MVPwnedPasswordChecker::Result r) { result = r; });
    QTRY_VERIFY(result.has_value());
    QCOMPARE(int(result->status), status);
    QCOMPARE(result->count, count);
    // The offline row never reaches the service, so there is no request to look at.
    if (server != QLatin1String("offline")) {
        // Exactly one request, after the 503 as well: a failed query is reported and not repeated.
        QCOMPARE(service.requests().size(), 1);
        // Nothing of the password but the first five digits of its hash.
        QCOMPARE(service.requests().first().path, QByteArray("/range/F3BBB"));
        QVERIFY(service.requests().first().body.isEmpty());
    }
}

// Walks through three cases: prompt cancelled, prompt accepted, and check already on. The number
// of answered titles shows whether a prompt came up: 1 after the first review, still 1 after the
// second, 2 after accepting, and still 2 at the end.
void TestPasswordReview::promptShownUntilAnswered() {
    OLEntryViewController editor;
    editor.resize(600, 400);
    const DMEntryPtr entry = makeBankEntry();
    editor.setEntry(entry);
    editor.show();
    // Answers are button indexes: 1 cancels, 0 chooses "Check for Breaches". They must be queued
    // before the call that raises the prompt.
    ScriptedPrompts answerer({1});
    Prompts::install(&answerer);
    // Cancel: the review still runs, without the breach check.
    editor.reviewPassword(1);
    QTRY_VERIFY(editor.passwordReviewWindow() && editor.passwordReviewWindow()->isVisible());
    QCOMPARE(answerer.answeredTitles().size(), 1);
    // Cancelling counts as an answer too. This key records that the question was put, while
    // PwnedKey records what was decided.
    QVERIFY(UserDefaults::standard().boolForKey(MVPasswordReviewConfirmUsePromptKey));
    QVERIFY(!UserDefaults::standard().boolForKey(PwnedKey));
    // With the check off the warnings heading comes first, because the list has no breach section.
    QCOMPARE(editor.passwordReviewWindow()->shownTexts().first(), QStringLiteral("Password Warnings"));
    editor.passwordReviewWindow()->close();
    // Answered once: no prompt again.
    editor.reviewPassword(1);
    QTRY_VERIFY(editor.passwordReviewWindow()->isVisible());
    QCOMPARE(answerer.answeredTitles().size(), 1);
    editor.passwordReviewWindow()->close();

    // "Check for Breaches" turns the check on.
    UserDefaults::standard().removeObject(MVPasswordReviewConfirmUsePromptKey);
    // Set before the check is turned on, so the query that follows goes to a closed port on this
    // machine.
    UserDefaults::standard().setString(MVPwnedPasswordChecker::AddressKey, closedAddress());
    answerer.addAnswer(0);
    editor.reviewPassword(1);
    QTRY_VERIFY(UserDefaults::standard().boolForKey(PwnedKey));
    QCOMPARE(answerer.answeredTitles().size(), 2);
    QTRY_VERIFY(editor.passwordReviewWindow()->isVisible());
    QCOMPARE(editor.passwordReviewWindow()->shownTexts().first(), QStringLiteral("Password Review"));
    // With the check already on the prompt stays away.
    UserDefaults::standard().removeObject(MVPasswordReviewConfirmUsePromptKey);
    // The prompt key has just been removed, so only the enabled check can be what holds the prompt
    // back.
    editor.reviewPassword(1);
    QCOMPARE(answerer.answeredTitles().size(), 2);
}

void TestPasswordReview::reviewInEditor_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("breachLine");
    // The expected count goes through QLocale, since the digit grouping depends on the machine:
    // 17,043 in one locale, 17.043 in another.
    QTest::newRow("breached") << "hit"
                              << "Seen " + QLocale().toString(17043) + " times in data breaches: change this password";
    QTest::newRow("not breached") << "miss"
                                  << "Not found in any known data breach";
    QTest::newRow("offline") << "offline"
                             << "Could not check for breaches: the service cannot be reached. Check your connection.";
    QTest::newRow("unreadable answer") << "garbage"
                                       << "Could not check for breaches: the service's answer could not be read.";
}

void TestPasswordReview::reviewInEditor() {
    QFETCH(QString, server);
    QFETCH(QString, breachLine);
    LoopbackHttpServer service;
    // The status is 200 in every case, so "garbage" fails on its content and not on an HTTP error.
    // For "offline" the answer is set but never asked for.
    service.answer(200, server == QLatin1String("hit")    ? QByteArray(HunterHash.mid(5) + ":17043\r\n")
                        : server == QLatin1String("miss") ? QByteArray("0018A45C4D1DEF81644B54AB7F969B88D65:2\r\n")
                                                          : QByteArray("<html></html>"));
    UserDefaults::standard().setString(MVPwnedPasswordChecker::AddressKey,
                                       server == QLatin1String("offline") ? closedAddress() : service.url({}));
    // With the check already on no prompt appears, which matters because this test installs no
    // answerer.
    UserDefaults::standard().setBool(PwnedKey, true);
    OLEntryViewController editor;
    editor.resize(600, 400);
    const DMEntryPtr entry = makeBankEntry();
    editor.setEntry(entry);
    editor.show();
    // Not a password: nothing to review.
    QVERIFY(!editor.validateMenuItem(QStringLiteral("reviewPassword"), 0).enabled);
    // Called directly, past the disabled menu item: the method has to refuse row 0 by itself and
    // must not even create the window.
    editor.reviewPassword(0);
    QVERIFY(!editor.passwordReviewWindow());

    editor.reviewPassword(1);
    OLAutoCompleteWindowController* window = editor.passwordReviewWindow();
    QVERIFY(window && window->isVisible());
    // Compared at once, without running the event loop, so the reply cannot have been handled yet.
    // The window has to open with the placeholder instead of waiting for the network.
    QCOMPARE(window->shownTexts().mid(0, 3), (QStringList{"Password Review", "Loading...", "Password Warnings"}));
    // The result replaces the "Loading..." row in place, so the index stays 1 and the warnings
    // heading stays at 2.
    QTRY_COMPARE(window->shownTexts().value(1), breachLine);
    saveArtifact(window, QStringLiteral("password-review-%1.png").arg(server));
    // "hunter2" is short and common: its warnings stay under the breach line.
    QCOMPARE(window->shownTexts().value(2), QStringLiteral("Password Warnings"));
    QVERIFY(window->shownTexts().contains(QStringLiteral("Shorter than 8 characters")));
    QVERIFY(window->width() <= OLAutoCompleteRows::MaximumWidth);
    // The rows are read, not chosen.
    QCOMPARE(window->passwordWarningsTable()->selectionMode(), QAbstractItemView::NoSelection);
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
}

void TestPasswordReview::standardSuggestions_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("suggested");
    // "anne" occurs twice and comes first, once only. "Andrew" and "annabel" occur once each and
    // follow by name; "bob" does not begin with "an".
    QTest::newRow("most used first, then by name")
        << QStringList{"anne", "annabel", "anne", "bob", "Andrew"} << "an" << QStringList{"anne", "Andrew", "annabel"};
    QTest::newRow("case ignored, the value as stored") << QStringList{"Ann Lee"} << "ann l" << QStringList{"Ann Lee"};
    // Suggesting "ann" for "ann" would complete nothing, so an exact match is left out while the
    // longer "anna" stays.
    QTest::newRow("what was typed already is no suggestion")
        << QStringList{"ann", "anna"} << "ann" << QStringList{"anna"};
    QTest::newRow("nothing begins so") << QStringList{"bob"} << "an" << QStringList{};
}

void TestPasswordReview::standardSuggestions() {
    QFETCH(QStringList, values);
    QFETCH(QString, typed);
    QFETCH(QStringList, suggested);
    QCOMPARE(OLAutoCompleteRows::standardSuggestions(values, typed), suggested);
}

// Titles keep the label names as given, while the scripts refer to them in lower case: "2-Step
// Code" becomes #[2-step code].
void TestPasswordReview::fillTemplates() {
    const QList<OLAutoCompleteRows::FillTemplate> templates =
        OLAutoCompleteRows::fillTemplates({"Username", "Password", "Email", "2-Step Code"});
    QCOMPARE(templates.size(), 9);
    QCOMPARE(templates.first().title, QStringLiteral("Username & Password"));
    QCOMPARE(templates.first().script, QStringLiteral("#[username]<tab>#[password]<enter>"));
    QCOMPARE(templates.at(6).title, QStringLiteral("Page 1: Email & Password, Page2: 2-Step Code"));
    QCOMPARE(templates.at(6).script, QStringLiteral("#[email]<tab>#[password]<enter><wait3>#[2-step code]<enter>"));
    QCOMPARE(templates.last().script,
             QStringLiteral("#[email]<enter><wait2>#[password]<enter><wait3>#[2-step code]<enter>"));
}

namespace {
// The value cell's text field of a row, focused with its text selected, ready for typing.
QLineEdit* typingInto(OLEntryViewController& editor, int row) {
    OLFieldCellView* cell = editor.cellAt(row, OLFieldsTableView::ValueColumn);
    QLineEdit* text = cell ? cell->editableField() : nullptr;
    if (!text)
        return nullptr;
    // A widget gets the keyboard focus only in the active window, so activation is requested
    // before setFocus().
    editor.activateWindow();
    text->setFocus();
    if (!QTest::qWaitFor([text] { return text->hasFocus(); }))
        return nullptr;
    // The first key then replaces the old value: typing "an" over "ann" gives "an", not "annan".
    text->selectAll();
    return text;
}

// Searches everything below the field's parent first, then climbs from the field through its
// ancestors and looks only at their direct children, so that the nearest completion is found and
// not one from another cell. Returns null when there is none, which lets QTRY_VERIFY poll it.
OLAutoCompleteWindowController* completionWindow(QLineEdit* text) {
    const auto* completion = text->parent()->findChild<OLAutoCompleteTextView*>();
    for (QObject* o = text; o && !completion; o = o->parent())
        completion = o->findChild<OLAutoCompleteTextView*>(QString(), Qt::FindDirectChildrenOnly);
    return completion ? completion->autoCompleteWindowController() : nullptr;
}

// Keeps an editor in editing mode for the length of a scope. Declare it after the entry it shows,
// so that it is destroyed first.
struct EditingEditor {
    explicit EditingEditor(const DMEntryPtr& entry) {
        editor.resize(640, 480);
        editor.setEntry(entry);
        editor.show();
        editor.startEditing();
        editor.activateWindow();
        active = QTest::qWaitForWindowActive(&editor);
    }
    // Editing also ends when a failed check leaves the test early. The destructor body runs before
    // the members are destroyed, so the editor still exists here.
    ~EditingEditor() { editor.stopEditing(); }
    bool active = false;
    OLEntryViewController editor;
};
} // namespace

void TestPasswordReview::typingCompletesFromOtherEntries() {
    // Other entries hold "annabel" twice and "anne" once under Username.
    for (const QString name : {"annabel", "annabel", "anne"}) {
        auto other = DMEntryPtr::create();
        other->setName(name);
        other->addFieldObject(makeField(QStringLiteral("Username"), DMModePlainText, false, name));
        other->save();
    }
    const DMEntryPtr entry = makeBankEntry();
    EditingEditor shown(entry);
    QLineEdit* text = typingInto(shown.editor, 0);
    QVERIFY(text);
    MVAutoCompleteSuggestionLoader* loader = shown.editor.suggestionLoader();
    // Later checks compare against this baseline, so requests made before the typing do not count.
    const int before = loader->requestCount();
    // Two keys within the wait: one request, for both.
    QTest::keyClicks(text, QStringLiteral("an"));
    QTRY_COMPARE(loader->requestCount(), before + 1);
    // Waits out one more full debounce period. A second request, had the first key started its
    // own, would show up in the count by then.
    QTest::qWait(OLAutoCompleteTextView::DebounceMs + 50);
    QCOMPARE(loader->requestCount(), before + 1);
    OLAutoCompleteWindowController* window = completionWindow(text);
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->shownTexts(), (QStringList{"annabel", "anne"}));
    saveArtifact(&shown.editor, QStringLiteral("completion-field.png"));
    saveArtifact(window, QStringLiteral("completion-list.png"));
    // The first suggestion's rest follows the caret, selected.
    QCOMPARE(text->text(), QStringLiteral("annabel"));
    // "an" was typed and "annabel" filled in, so the remaining five letters are selected and the
    // next key typed replaces them.
    QCOMPARE(text->selectedText(), QStringLiteral("nabel"));
    // Down offers the next one; Escape keeps only what was typed.
    QTest::keyClick(text, Qt::Key_Down);
    QCOMPARE(text->text(), QStringLiteral("anne"));
    QTest::keyClick(text, Qt::Key_Escape);
    QCOMPARE(text->text(), QStringLiteral("an"));
    QVERIFY(!window->isVisible());
    // Typing on and Tab keeps the suggestion as the field's value.
    QTest::keyClicks(text, QStringLiteral("n"));
    // The text reads "ann" until the debounce has passed and the suggestion arrives, hence the
    // retrying compare.
    QTRY_COMPARE(text->text(), QStringLiteral("annabel"));
    QTest::keyClick(text, Qt::Key_Tab);
    QCOMPARE(entry->fields().at(0)->value(), QStringLiteral("annabel"));
    // A masked field never offers what other fields hold.
    QLineEdit* pin = typingInto(shown.editor, 2);
    QVERIFY(pin);
    // Nothing is expected to happen here, so the test waits longer than the debounce and then
    // checks that the count has not moved.
    const int beforePin = loader->requestCount();
    QTest::keyClicks(pin, QStringLiteral("1"));
    QTest::qWait(OLAutoCompleteTextView::DebounceMs + 50);
    QCOMPARE(loader->requestCount(), beforePin);
}

void TestPasswordReview::helperAgentFieldOffersTemplates() {
    const DMEntryPtr entry = makeBankEntry();
    // Added before the editor is built, so that the table has a row for it; being appended, it is
    // the last one.
    entry->addFieldObject(makeField(DMField::swkActionLabelName(), DMModePlainText, false, QString()));
    entry->save();
    EditingEditor shown(entry);
    const int row = int(entry->fields().size()) - 1;
    QLineEdit* text = typingInto(shown.editor, row);
    QVERIFY(text);
    // Focus alone lists the nine templates, none chosen.
    QTRY_VERIFY(completionWindow(text) && completionWindow(text)->isVisible());
    OLAutoCompleteWindowController* window = completionWindow(text);
    QCOMPARE(window->shownTexts().size(), 9);
    QCOMPARE(window->shownTexts().first(), QStringLiteral("Username & Password"));
    QCOMPARE(window->height(), 9 * 22 + 2 + 25);
    // With no current row, merely focusing the field does not pick a script.
    QCOMPARE(window->presentedTableView()->currentRow(), -1);
    // A click on a template stores its script.
    QListWidget* table = window->presentedTableView();
    // visualItemRect() returns viewport coordinates, so the click goes to the viewport and not to
    // the list widget around it.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0)).center());
    QCOMPARE(entry->fields().at(row)->value(), QStringLiteral("#[username]<tab>#[password]<enter>"));
}

// Follows the breach section through its stages while the user types: "Typing..." until the
// debounce ends, "Loading..." while the query runs, then the result.
void TestPasswordReview::typingAPasswordReviewsIt() {
    LoopbackHttpServer service;
    service.answer(200, HunterHash.mid(5) + ":1\r\n");
    UserDefaults::standard().setString(MVPwnedPasswordChecker::AddressKey, service.url({}));
    UserDefaults::standard().setBool(PwnedKey, true);
    const DMEntryPtr entry = makeBankEntry();
    EditingEditor shown(entry);
    QLineEdit* text = typingInto(shown.editor, 1);
    QVERIFY(text);
    QTest::keyClicks(text, QStringLiteral("hunter2"));
    QTRY_VERIFY(completionWindow(text) && completionWindow(text)->isVisible());
    OLAutoCompleteWindowController* window = completionWindow(text);
    QCOMPARE(window->shownTexts().mid(0, 3), (QStringList{"Password Review", "Typing...", "Password Warnings"}));
    QTRY_COMPARE(window->shownTexts().value(1), QStringLiteral("Loading..."));
    // A count of 1 has its own wording; larger counts use "Seen ... times".
    QTRY_COMPARE(window->shownTexts().value(1), QStringLiteral("Seen once in a data breach: change this password"));
    // Seven keystrokes make one query, so no request goes out for the unfinished passwords "h",
    // "hu" and so on.
    QCOMPARE(service.requests().size(), 1);
    // Rows of the password list are read, not chosen; the arrows stay with the caret.
    QTest::keyClick(text, Qt::Key_Down);
    QCOMPARE(window->passwordWarningsTable()->selectedItems().size(), 0);
    // The typed text is in the entry already, without Tab, Enter or a change of focus, and the
    // Down key has not altered it.
    QCOMPARE(entry->fields().at(1)->value(), QStringLiteral("hunter2"));
}

// The three keystrokes of "bob" form a single undo step, and each undo or redo changes the visible
// text and the stored value together. If only one of them changed, the entry would keep a value
// the user no longer sees.
void TestPasswordReview::undoTypingOnce() {
    const DMEntryPtr entry = makeBankEntry();
    EditingEditor shown(entry);
    QLineEdit* text = typingInto(shown.editor, 0);
    QVERIFY(text);
    QTest::keyClicks(text, QStringLiteral("bob"));
    const auto* completion = text->parent()->findChild<OLAutoCompleteTextView*>();
    QVERIFY(completion);
    QCOMPARE(completion->undoTitle(), QStringLiteral("Undo Typing"));
    // Undo puts back the text from before the first keystroke, in the field as well.
    QTest::keySequence(text, QKeySequence::Undo);
    QCOMPARE(text->text(), QStringLiteral("ann"));
    QCOMPARE(entry->fields().at(0)->value(), QStringLiteral("ann"));
    QCOMPARE(completion->redoTitle(), QStringLiteral("Redo Typing"));
    QTest::keySequence(text, QKeySequence::Redo);
    QCOMPARE(text->text(), QStringLiteral("bob"));
    QCOMPARE(entry->fields().at(0)->value(), QStringLiteral("bob"));
    QTest::keySequence(text, QKeySequence::Undo);
    // Once: nothing else to undo leaves the text as it is.
    QVERIFY(completion->undoTitle().isEmpty());
    QTest::keySequence(text, QKeySequence::Undo);
    QCOMPARE(text->text(), QStringLiteral("ann"));
}

KEYLOFT_TEST_MAIN(TestPasswordReview)

#include "tst_passwordreview.moc"
