/*
 * Drives the password generator panel through its own widgets and checks the suggestion, the
 * labels and the stored preferences that result. Preferences and the clipboard are shared by the
 * whole process, so init() empties them and each test starts as on a first run. A test then builds
 * a panel, usually calls updateInterface() to fill the controls, changes one of them and compares.
 * For copying, choosing and statistics, a fake clock, a recording delegate and local report sinks
 * stand at the receiving end.
 */
#include "support/TestMain.h"
#include "support/FakeClock.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "quickaccess/MVPasswordGeneratorPanelController.h"
#include "platform/MVPasswords.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/foundation/UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {
// Each preference that these tests change has to be listed here; one left out would carry over
// into the next test.
const QStringList PanelKeys = {OLPasswordGeneratorPreviousType,
                               OLPasswordGeneratorPreviousLength,
                               OLPasswordGeneratorPreviousDicewareWordLength,
                               OLPasswordGeneratorExcludeSimilarCharacters,
                               OLPasswordGeneratorPreviousDicewareLanguage,
                               OLPasswordGeneratorAdditionalCharactersToExclude,
                               QStringLiteral("OLAnonymousStatisticsPreference")};

// Keeps the caller and the password of each call at the same index in two lists. The tests declare
// it before the panel, so it outlives the panel that points to it.
class RecordingDelegate : public MVPasswordGeneratorPanelDelegate {
public:
    void passwordGeneratorPanelDidChoose(MVPasswordGeneratorPanelController* panel, const QString& password) override {
        panels.append(panel);
        passwords.append(password);
    }
    QList<MVPasswordGeneratorPanelController*> panels;
    QStringList passwords;
};

// Looks the type up by its stored number, not by its place in the list. An unknown type gives
// index -1, which clears the selection. Choosing the type already shown sends no change signal.
void selectType(MVPasswordGeneratorPanelController& panel, int type) {
    panel.typePopUp()->setCurrentIndex(panel.typePopUp()->findData(type));
}
} // namespace

class TestPasswordGeneratorPanel : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row.
    void init() {
        for (const QString& key : PanelKeys)
            UserDefaults::standard().removeObject(key);
        QGuiApplication::clipboard()->clear();
    }

    void firstRunShowsTheDefaultType() {
        MVPasswordGeneratorPanelController panel;
        panel.updateInterface();
        QCOMPARE(panel.settings().suggestionType, MVPasswordGeneratorTypeRandom);
        QCOMPARE(panel.typePopUp()->currentData().toInt(), 1);
        QCOMPARE(panel.lengthStepper()->value(), MVPasswordSuggestionDefaultLengthRandom);
        QCOMPARE(panel.passwordSuggestion()->text().size(), qsizetype(MVPasswordSuggestionDefaultLengthRandom));
        QCOMPARE(panel.lengthTitle()->text(), QStringLiteral("Length"));
        QCOMPARE(panel.chooseButton()->text(), QStringLiteral("Copy to Clipboard"));
        QCOMPARE(panel.window()->windowTitle(), QStringLiteral("Password Generator"));
        QVERIFY(panel.strengthLabel()->text().startsWith(QStringLiteral("Strength: ")));
        // isHidden() is used because the window is never shown here: isVisible() would be false
        // for the grids in either case.
        QVERIFY(panel.advancedOptionsStandardGridView()->isHidden());
        QVERIFY(panel.advancedOptionsDicewareGridView()->isHidden());
    }

    void resourceDescribesEveryType() {
        MVPasswordGeneratorPanelController panel;
        QCOMPARE(panel.characterSets().size(), 4);
        panel.updateInterface();
        // Type 1 is already selected, so its round checks the text that updateInterface() set; the
        // other three check the change.
        for (int type = 1; type <= 4; ++type) {
            selectType(panel, type);
            QVERIFY(!panel.typeDescription().isEmpty());
            QCOMPARE(panel.typeDescriptionLabel()->text(), panel.typeDescription());
        }
    }

    void missingResourceGivesNoDescriptions() {
        // Has to come before the call. It also makes the warning compulsory: the test fails if
        // this exact text is not printed.
        QTest::ignoreMessage(QtWarningMsg, "Warning: unable to load OLPasswordCharacterSets.plist");
        QVERIFY(MVPasswordGeneratorPanelController::loadCharacterSets(QStringLiteral(":/no/such.plist")).isEmpty());
    }

    // Characters and words keep separate lengths. The stepper goes from 20 characters to the
    // default number of words, then to 7 words, and is back at 20 for the next character type.
    void switchingKindsRemembersEachLength() {
        MVPasswordGeneratorPanelController panel;
        panel.updateInterface();
        panel.lengthStepper()->setValue(20);
        selectType(panel, MVPasswordGeneratorTypeDiceware);
        QCOMPARE(panel.lengthTitle()->text(), QStringLiteral("Words"));
        QCOMPARE(panel.lengthStepper()->minimum(), 4);
        QCOMPARE(panel.lengthStepper()->maximum(), 10);
        QCOMPARE(panel.lengthStepper()->value(), MVPasswordSuggestionDefaultLengthDiceware);
        // The words are joined by hyphens, so the number of parts is the number of words.
        QCOMPARE(panel.passwordSuggestion()->text().split(QLatin1Char('-')).size(),
                 qsizetype(MVPasswordSuggestionDefaultLengthDiceware));
        panel.lengthStepper()->setValue(7);
        QCOMPARE(panel.passwordSuggestion()->text().split(QLatin1Char('-')).size(), 7);

        // A different character type from the one that was set to 20: the character types share
        // one remembered length.
        selectType(panel, MVPasswordGeneratorTypeLettersAndDigits);
        QCOMPARE(panel.lengthTitle()->text(), QStringLiteral("Length"));
        QCOMPARE(panel.lengthStepper()->maximum(), 32);
        QCOMPARE(panel.lengthStepper()->value(), 20);
        QCOMPARE(panel.passwordSuggestion()->text().size(), 20);
        QCOMPARE(UserDefaults::standard().integerForKey(OLPasswordGeneratorPreviousType), 2);
        QCOMPARE(UserDefaults::standard().integerForKey(OLPasswordGeneratorPreviousDicewareWordLength), 7);
        QCOMPARE(UserDefaults::standard().integerForKey(OLPasswordGeneratorPreviousLength), 20);
    }

    // Each row gives the type, the number typed and the number that must be used. Types 1 and 3
    // run from 4 to 32 characters, type 4 from 4 to 10 words, so 50 becomes 32 and 11 becomes 10.
    void lengthIsClampedIntoTheRange_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("used");
        QTest::newRow("characters above the maximum") << 1 << 50 << 32;
        QTest::newRow("characters below the minimum") << 1 << 2 << 4;
        QTest::newRow("characters in range") << 3 << 9 << 9;
        QTest::newRow("words above the maximum") << 4 << 11 << 10;
        QTest::newRow("words below the minimum") << 4 << 1 << 4;
    }
    void lengthIsClampedIntoTheRange() {
        QFETCH(int, type);
        QFETCH(int, typed);
        QFETCH(int, used);
        MVPasswordGeneratorPanelController panel;
        panel.updateInterface();
        selectType(panel, type);
        // Typed into the stepper as a user does: the value counts when the edit finishes.
        QSpinBox* stepper = panel.lengthStepper();
        // The spin box's inner line edit, which has to receive the keys for this to count as
        // typing.
        auto* text = stepper->findChild<QLineEdit*>();
        QVERIFY(text);
        const QString before = panel.passwordSuggestion()->text();
        stepper->setFocus();
        // With the old number selected, the typed digits replace it and are not added to it.
        text->selectAll();
        QTest::keyClicks(text, QString::number(typed));
        // The number stands as typed while it is edited, even out of range: "50" is not refused at
        // its second digit. Nothing is generated yet either.
        QCOMPARE(text->text(), QString::number(typed));
        QCOMPARE(panel.passwordSuggestion()->text(), before);
        // Return ends the edit. Only now is 50 turned into 32, shown, stored and used for a new
        // suggestion.
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(text->text(), QString::number(used));
        QCOMPARE(panel.settings().passwordLength, used);
        QCOMPARE(panel.lengthStepper()->value(), used);
        // lengthKey() gives the preference of the current kind, so rows of type 4 check the word
        // length and the others the character length.
        QCOMPARE(UserDefaults::standard().integerForKey(panel.settings().lengthKey()), used);
        const QString suggestion = panel.passwordSuggestion()->text();
        QCOMPARE(type == 4 ? suggestion.split(QLatin1Char('-')).size() : suggestion.size(), qsizetype(used));
    }

    void extraCharactersRegenerateOnlyWhenTheyOccur() {
        MVPasswordGeneratorPanelController panel;
        panel.updateInterface();
        selectType(panel, MVPasswordGeneratorTypeDigits);
        // The longest suggestion makes it practically certain that one of the digits 0 to 6
        // occurs, which the second half of the test relies on.
        panel.lengthChanged(32);
        const QString before = panel.passwordSuggestion()->text();
        // None of these letters can be in a string of digits, so the suggestion stays, yet the
        // setting is stored all the same.
        panel.additionalCharactersToIgnore()->setText(QStringLiteral("xyz"));
        QCOMPARE(panel.passwordSuggestion()->text(), before);
        QCOMPARE(UserDefaults::standard().stringForKey(OLPasswordGeneratorAdditionalCharactersToExclude),
                 QStringLiteral("xyz"));

        // Now some excluded characters do occur, so a new suggestion of the same length is made
        // from the three digits left.
        panel.additionalCharactersToIgnore()->setText(QStringLiteral("0123456"));
        const QString after = panel.passwordSuggestion()->text();
        QVERIFY(after != before);
        QCOMPARE(after.size(), 32);
        for (QChar c : after)
            QVERIFY(QStringLiteral("789").contains(c));
    }

    void copyGoesThroughTheEraseboard() {
        // Clock, eraseboard and panel are declared in this order because each uses the one before
        // it and must be destroyed first.
        FakeClock clock;
        MVEraseboard eraseboard(&clock);
        MVPasswordGeneratorPanelController panel;
        panel.setEraseboard(&eraseboard);
        panel.showWindow();
        panel.updateInterface();
        const QString suggestion = panel.passwordSuggestion()->text();
        QTest::mouseClick(panel.chooseButton(), Qt::LeftButton);
        QClipboard* clipboard = QGuiApplication::clipboard();
        QCOMPARE(clipboard->text(), suggestion);
        // The extra clipboard format tells clipboard managers that the text is a secret.
        QCOMPARE(clipboard->mimeData()->data(MVEraseboard::passwordManagerHintType()), QByteArray("secret"));
        QVERIFY(panel.isWindowVisible());
        // Moves the fake clock on by the whole clearing interval, so the test need not wait for it
        // in real time.
        clock.advance(std::chrono::milliseconds(eraseboard.clearInterval()));
        QTRY_VERIFY(clipboard->text().isEmpty());
    }

    void chooseModeHandsThePasswordToTheDelegate() {
        RecordingDelegate delegate;
        MVPasswordGeneratorPanelController panel;
        panel.setDelegate(&delegate);
        panel.setEnableChooseSuggestion(true);
        panel.updateInterface();
        QCOMPARE(panel.chooseButton()->text(), QStringLiteral("Choose Suggestion"));
        const QString suggestion = panel.passwordSuggestion()->text();
        QTest::mouseClick(panel.chooseButton(), Qt::LeftButton);
        QCOMPARE(delegate.passwords, QStringList{suggestion});
        QCOMPARE(delegate.panels.first(), &panel);
        // init() emptied the clipboard, so this shows that choosing hands the password over
        // without copying it as well.
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    }

    void noSuggestionChoosesAndCopiesNothing() {
        RecordingDelegate delegate;
        MVPasswordGeneratorPanelController panel;
        panel.setDelegate(&delegate);
        panel.updateInterface();
        selectType(panel, MVPasswordGeneratorTypeDigits);
        // With every digit excluded, the digits type has no characters left, and the suggestion
        // and its strength text are empty.
        panel.additionalCharactersToIgnore()->setText(QStringLiteral("0123456789"));
        QVERIFY(panel.passwordSuggestion()->text().isEmpty());
        QVERIFY(panel.strengthLabel()->text().isEmpty());
        panel.setEnableChooseSuggestion(true);
        // Called directly in both modes, choosing and copying, so that the result does not depend
        // on the state of the button.
        panel.chooseSuggestion();
        panel.setEnableChooseSuggestion(false);
        panel.chooseSuggestion();
        QVERIFY(delegate.passwords.isEmpty());
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    }

    void choicesComeBackNextTime() {
        {
            // This panel is gone before the second one is built, so the second can know the
            // choices only from the stored preferences.
            MVPasswordGeneratorPanelController panel;
            panel.showWindow();
            panel.updateInterface();
            selectType(panel, MVPasswordGeneratorTypeDiceware);
            panel.lengthChanged(8);
            panel.languagePopUp()->setCurrentIndex(panel.languagePopUp()->findData(2));
            panel.excludeSimilarCheckbox()->setChecked(true);
            panel.additionalCharactersToIgnore()->setText(QStringLiteral("q"));
            panel.window()->close();
        }
        MVPasswordGeneratorPanelController panel;
        panel.updateInterface();
        QCOMPARE(panel.typePopUp()->currentData().toInt(), 4);
        QCOMPARE(panel.lengthStepper()->value(), 8);
        QCOMPARE(panel.languagePopUp()->currentData().toInt(), 2);
        QVERIFY(panel.excludeSimilarCheckbox()->isChecked());
        QCOMPARE(panel.additionalCharactersToIgnore()->text(), QStringLiteral("q"));
        const QStringList words = panel.passwordSuggestion()->text().split(QLatin1Char('-'));
        QCOMPARE(words.size(), 8);
        const QStringList& german = MVPasswordGenerator::wordList(2);
        // An excluded letter rules out whole words. It is not cut out of them, so each word must
        // still be in the list.
        for (const QString& word : words)
            QVERIFY(german.contains(word) && !word.contains(QLatin1Char('q')));
    }

    void advancedOptionsShowTheCurrentKindsGrid() {
        MVPasswordGeneratorPanelController panel;
        panel.updateInterface();
        panel.advancedOptionsCheckbox()->setChecked(true);
        QVERIFY(!panel.advancedOptionsStandardGridView()->isHidden());
        QVERIFY(panel.advancedOptionsDicewareGridView()->isHidden());
        // With the box still checked, a change of type must swap the grids at once.
        selectType(panel, MVPasswordGeneratorTypeDiceware);
        QVERIFY(panel.advancedOptionsStandardGridView()->isHidden());
        QVERIFY(!panel.advancedOptionsDicewareGridView()->isHidden());
        panel.advancedOptionsCheckbox()->setChecked(false);
        QVERIFY(panel.advancedOptionsStandardGridView()->isHidden());
        QVERIFY(panel.advancedOptionsDicewareGridView()->isHidden());
    }

    // A suggestion can be had without updateInterface(). It follows the stored preferences, here
    // the defaults, and the window is not built for it.
    void generateSuggestionLeavesTheWindowAlone() {
        MVPasswordGeneratorPanelController panel;
        const QString suggestion = panel.generateSuggestion();
        QCOMPARE(suggestion.size(), qsizetype(MVPasswordSuggestionDefaultLengthRandom));
        QVERIFY(!panel.isWindowLoaded());
    }

    void statisticsReportSizesNeverThePassword() {
        // init() removed this preference, so the reports have to be switched on here.
        UserDefaults::standard().setBool(QStringLiteral("OLAnonymousStatisticsPreference"), true);
        QStringList reports;
        QList<QVariantMap> objects;
        MVStatisticsMessenger::sharedMessenger().setSink(
            [&reports](const QString& name, int type) { reports.append(QStringLiteral("%1:%2").arg(type).arg(name)); });
        MVStatisticsMessenger::sharedMessenger().setDelivery(
            [&objects](const QVariantMap& message, int) { objects.append(message); });
        {
            MVPasswordGeneratorPanelController panel;
            panel.updateInterface();
            const QString suggestion = panel.passwordSuggestion()->text();
            // Filling the interface once sends two reports, action 46 and then 47; the "3:" in
            // front is the type that the sink received.
            QCOMPARE(reports.size(), 2);
            QCOMPARE(reports.at(0), QStringLiteral("3:") + MVStatisticsMessenger::nameForStatisticsAction(46));
            QCOMPARE(reports.at(1), QStringLiteral("3:") + MVStatisticsMessenger::nameForStatisticsAction(47));
            const QVariantMap report = objects.at(1);
            // A QVariantMap returns its keys sorted, so the expected list is alphabetical. The
            // exact comparison makes the test fail as soon as another key is added to the report.
            QCOMPARE(report.keys(),
                     (QStringList{"action", "character_set", "omit_chars", "password_length", "set_size"}));
            QCOMPARE(report.value("password_length").toInt(), 16);
            // The sizes alone may be reported: no value may contain the suggestion, not even as
            // part of a longer text.
            for (const QVariant& value : report)
                QVERIFY(!value.toString().contains(suggestion));
        }
        // The shared messenger outlives this test while both callbacks refer to its local lists,
        // so they are removed before the lists go.
        MVStatisticsMessenger::sharedMessenger().setSink(nullptr);
        MVStatisticsMessenger::sharedMessenger().setDelivery({});
    }
};

KEYLOFT_TEST_MAIN(TestPasswordGeneratorPanel)
#include "tst_passwordgeneratorpanel.moc"
