/*
 * Tests the word list page in its two roles: showing the words of a key to write down, and taking
 * typed words back into a key. The expected words come from the same word list functions for a
 * fixed test key, so no list is written out here. The tests walk through typing, checking each
 * line, the Done button and the movement of the focus between fields. Most of them make the window
 * visible first, because focus depends on it.
 */
#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "support/HandoverTestSupport.h"
#include "platform/corekeyloft/MVSessionSyncKeyRescueWords.h"
#include "synckey/handover/OLRescueWordlistViewController.h"

#include <QCompleter>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using Words = MVSessionSyncKeyRescueWords;

namespace {
// A fixed 32-byte key with no repeated byte: it starts 11, 48, 85, and wraps at 256, so the byte
// at index 7 is 270 - 256 = 14.
QByteArray testKey() {
    QByteArray key(32, '\0');
    for (int i = 0; i < key.size(); ++i)
        key[i] = char(i * 37 + 11);
    return key;
}

void saveShot(QWidget* page, const QString& name) {
    TestSupport::saveScreenshot(page, QStringLiteral("%1.png").arg(name));
}

} // namespace

class TestRescueWordlistPage : public QObject {
    Q_OBJECT

private slots:
    void displayShowsTheKeysWords();
    void captureWithAMistakeThenRight();
    void typingOnlyListWords();
    void backspaceInAnEmptyFieldGoesBack();
};

void TestRescueWordlistPage::displayShowsTheKeysWords() {
    OLRescueWordlistViewController page;
    // The page takes input unless told otherwise, so the display role and the key are set before
    // it appears.
    page.setEditable(false);
    page.setSyncKeyData(testKey());
    page.viewWillAppear();
    page.resize(640, 420);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Called once the window is exposed, since the focus checked below needs a window that can
    // hold it.
    page.viewDidAppear();
    QCOMPARE(page.displayTitle(), QStringLiteral("Write Down Your Word List"));
    QCOMPARE(page.instructionLabel()->text(),
             QStringLiteral("Write down this Sync Key Word List and store it in a safe place:"));
    QVERIFY(page.submitButton()->isEnabled());
    QVERIFY(page.submitButton()->hasFocus());
    const QList<QStringList> words = Words::wordListFromData(testKey());
    QStringList shown;
    // Gathers the text of every label on the page, so the checks below prove that the words are
    // shown but not where.
    for (QLabel* label : page.findChildren<QLabel*>())
        shown.append(label->text());
    // Four numbered lines, "1." to "4.", each followed by its own words.
    for (int line = 0; line < 4; ++line) {
        QVERIFY(shown.contains(QStringLiteral("%1.").arg(line + 1)));
        for (const QString& word : words.at(line))
            QVERIFY(shown.contains(word));
    }
    saveShot(&page, QStringLiteral("synckey-wordlist-display"));
    QSignalSpy backedUp(&page, &OLRescueWordlistViewController::didBackupSyncKey);
    QTest::mouseClick(page.submitButton(), Qt::LeftButton);
    QCOMPARE(backedUp.count(), 1);
}

void TestRescueWordlistPage::captureWithAMistakeThenRight() {
    OLRescueWordlistViewController page;
    page.viewWillAppear();
    page.resize(640, 420);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.viewDidAppear();
    QCOMPARE(page.displayTitle(), QStringLiteral("Enter Your Word List"));
    // Nothing has been typed yet, so there is no list to submit.
    QVERIFY(!page.submitButton()->isEnabled());
    QSignalSpy captured(&page, &OLRescueWordlistViewController::rescueWordListDidCaptureKey);

    const QList<QStringList> words = Words::wordListFromData(testKey());
    const QList<QList<QLineEdit*>> fields = page.inputLines();
    QCOMPARE(fields.size(), 4);
    QVERIFY(fields[0][0]->hasFocus());

    // Line 2 with a first word that makes the group invalid: reported on leaving its fifth word.
    for (int line = 0; line < 4; ++line)
        for (int column = 0; column < 5; ++column)
            typeWord(fields[line][column],
                     line == 1 && column == 0 ? Words::rescueWordList().last() : words[line][column]);
    // Later lines were right, so the last check cleared the message; leaving line 2 again brings it back.
    fields[1][4]->setFocus();
    QTest::keyClick(fields[1][4], Qt::Key_Tab);
    QCOMPARE(page.errorLabel()->text(), QStringLiteral("Invalid word group on line: 2"));
    // The row state is 1 for a line that failed its check, and back to 0 further down once the
    // line is right.
    QCOMPARE(fields[1][0]->property("rescueRowState").toInt(), 1);
    saveShot(&page, QStringLiteral("synckey-wordlist-invalid-line"));

    // A wrong word the line check can't see: Done says the words are no key, and hands nothing on.
    typeWord(fields[1][0], words[1][0]);
    // The fifth word is typed again after the first was corrected, because the check belongs to
    // leaving that field.
    typeWord(fields[1][4], words[1][4]);
    QVERIFY(!page.errorLabel()->isVisible());
    QCOMPARE(fields[1][0]->property("rescueRowState").toInt(), 0);
    // Takes the first word of the list, or the second if the first happens to be the right one, so
    // the word is wrong in either case.
    QString wrong = words[2][3] == Words::rescueWordList().first() ? Words::rescueWordList().at(1)
                                                                   : Words::rescueWordList().first();
    QList<QStringList> typoList = words;
    typoList[2][3] = wrong;
    // A wrong word can still give a list that converts to a key. The page is only tried when the
    // conversion rejects this one, as otherwise Done would rightly accept it.
    if (Words::dataFromWordList(typoList).isEmpty()) {
        typeWord(fields[2][3], wrong);
        typeWord(fields[3][4], words[3][4]);
        QVERIFY(page.submitButton()->isEnabled());
        QTest::mouseClick(page.submitButton(), Qt::LeftButton);
        // The button was enabled, so it is the click that rejects the words.
        QCOMPARE(captured.count(), 0);
        QVERIFY(page.errorLabel()->isVisible());
        // Puts the right word back, so the final part starts from a correct list.
        typeWord(fields[2][3], words[2][3]);
    }

    // Right at last: leaving the last word moves to Done, and Done hands the key on once.
    fields[3][4]->setFocus();
    QTest::keyClick(fields[3][4], Qt::Key_Tab);
    QVERIFY(page.submitButton()->isEnabled());
    // Waits for the focus, which need not have moved by the time the key press returns.
    QTRY_VERIFY(page.submitButton()->hasFocus());
    QTest::keyClick(page.submitButton(), Qt::Key_Space);
    QCOMPARE(captured.count(), 1);
    // The bytes are compared with the original key, which closes the circle from key to words and
    // back.
    QCOMPARE(captured.at(0).at(0).toByteArray(), testKey());
}

void TestRescueWordlistPage::typingOnlyListWords() {
    OLRescueWordlistViewController page;
    page.viewWillAppear();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QLineEdit* field = page.inputLines()[0][0];
    field->setFocus();
    // Sent one character at a time, so each of "z", "ze" and "zeb" has to be accepted as the start
    // of a word.
    QTest::keyClicks(field, QStringLiteral("zeb"));
    QCOMPARE(field->text(), QStringLiteral("zeb"));
    QTest::keyClicks(field, QStringLiteral("q")); // no word begins with "zebq"
    QCOMPARE(field->text(), QStringLiteral("zeb"));
    // A space is dropped like any other character that leads to no word.
    QTest::keyClicks(field, QStringLiteral(" "));
    QCOMPARE(field->text(), QStringLiteral("zeb"));
    QVERIFY(field->completer());
    QCOMPARE(field->completer()->caseSensitivity(), Qt::CaseInsensitive);
}

void TestRescueWordlistPage::backspaceInAnEmptyFieldGoesBack() {
    OLRescueWordlistViewController page;
    page.viewWillAppear();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QList<QList<QLineEdit*>> fields = page.inputLines();
    fields[1][0]->setFocus();
    QTest::keyClick(fields[1][0], Qt::Key_Backspace);
    QVERIFY(fields[0][4]->hasFocus());
    // Tab from the end of a line goes to the start of the next.
    QTest::keyClick(fields[0][4], Qt::Key_Tab);
    QVERIFY(fields[1][0]->hasFocus());
}

KEYLOFT_TEST_MAIN(TestRescueWordlistPage)
#include "tst_rescuewordlistpage.moc"
