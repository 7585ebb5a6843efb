/*
 * Drives the General, Updates and Passwords panes through their controls and compares what each
 * control shows with what the settings store holds. init builds a new store over a temporary
 * prefs.conf before each test, so nothing written by one test reaches the next. The panes hold no
 * settings of their own: a test clicks or activates a control, then reads the key back, or changes
 * the key and looks at the control. Recording helpers created inside a test collect calls, opened
 * URLs, alerts and statistics, and must exist before the pane action they are meant to record.
 */
#include "support/TestMain.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/corekeyloft/ui/OLAlertButton.h"
#include "platform/corekeyloft/ui/OLAlertViewController.h"
#include "preferences/OLGeneralPreferenceViewController.h"
#include "preferences/OLHotKeyCombination.h"
#include "preferences/OLPasswordPreferenceViewController.h"
#include "preferences/OLUpdatePreferenceViewController.h"
#include "PreferencesFixture.h"
#include "platform/foundation/PropertyList.h"
#include "platform/corekeyloft/URLOpener.h"
#include "platform/foundation/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The General, Updates and Passwords panes over their own settings file, with the
// application's registered fallbacks.
class TestPreferencePanes : public QObject {
    Q_OBJECT
private:
    // One directory serves the whole run, and only prefs.conf in it is replaced between tests. It
    // is declared before the store so that it is destroyed after it.
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;

    // Gives the dictionary form in which the hot key is kept, used both as the registered fallback
    // and as the expected value in comparisons.
    static QVariantMap stored(int keyCode, int modifiers) { return OLHotKeyCombination{keyCode, modifiers}.plist(); }

private slots:
    void init() {
        // cleanup has normally emptied this already. Repeating it is harmless on a null pointer
        // and means the file is never removed under a live store.
        m_defaults.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("prefs.conf")));
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("prefs.conf")));
        // The fallbacks come from the application's own plist, so the true and false values
        // expected in the data tables follow that file and must change with it. toMap() gives an
        // empty map when the file yields no dictionary, which the next check turns into a failure.
        QVariantMap fallbacks =
            PropertyList::readFile(QStringLiteral(KEYLOFT_SOURCE_DIR "/resources/app/OLUserDefaults.plist")).toMap();
        QVERIFY(!fallbacks.isEmpty());
        // Replaces whatever hot key the plist names with a fixed pair, so that tests can tell an
        // untouched fallback (42, 0x23FF) from a recorded combination.
        fallbacks.insert(OLSidewickAgentHotKeyPreferenceKey, stored(42, 0x23FF));
        // Registered values answer reads but do not count as stored. The tests rely on that
        // difference when they use hasStoredValue to find out whether a pane really wrote
        // something.
        m_defaults->registerDefaults(fallbacks);
    }
    void cleanup() { m_defaults.reset(); }

    // The fallback column is the state the box must show before anything has been stored.
    void generalControlsShowAndStoreTheirKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("fallback");
        QTest::newRow("note data detection") << OLPreferenceNoteDataDetectionKey << true;
        QTest::newRow("fixed-width font") << OLPreferenceUseFixedWidthFontKey << false;
        QTest::newRow("breach check") << OLPreferenceEnablePwnedDetection << false;
    }
    // With note data detection the box starts checked from the fallback true, one click must store
    // false, and setting the key back to true must check the box again without another click.
    void generalControlsShowAndStoreTheirKeys() {
        QFETCH(QString, key);
        QFETCH(bool, fallback);
        OLGeneralPreferenceViewController pane(nullptr, m_defaults.get());
        // Any key not named here ends up at the fixed-width font box, so a new data row for
        // another control needs its own branch.
        QCheckBox* box = key == OLPreferenceNoteDataDetectionKey   ? pane.noteDataDetectionCheckbox()
                         : key == OLPreferenceEnablePwnedDetection ? pane.enablePwnedReviewCheckbox()
                                                                   : pane.fixedWidthFontCheckbox();
        QCOMPARE(box->isChecked(), fallback);
        box->click();
        QCOMPARE(m_defaults->hasStoredValue(key), true);
        QCOMPARE(m_defaults->boolForKey(key), !fallback);
        // The box follows the key when something else changes it.
        m_defaults->setBool(key, fallback);
        QCOMPARE(box->isChecked(), fallback);
    }

    void editorTogglesAreAnnounced_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("note data detection") << OLPreferenceNoteDataDetectionKey;
        QTest::newRow("fixed-width font") << OLPreferenceUseFixedWidthFontKey;
    }
    // Each toggle posts a notification named after the preference key itself, with the new state
    // under "value". Two clicks on a box that starts checked must therefore give false, then true,
    // which also proves that no click is announced twice.
    void editorTogglesAreAnnounced() {
        QFETCH(QString, name);
        OLGeneralPreferenceViewController pane(nullptr, m_defaults.get());
        QList<QVariant> values;
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(name, nullptr, &receiver, [&](const Notification& n) {
            values << n.userInfo.value(QStringLiteral("value"));
        });
        QCheckBox* box =
            name == OLPreferenceNoteDataDetectionKey ? pane.noteDataDetectionCheckbox() : pane.fixedWidthFontCheckbox();
        const bool before = box->isChecked();
        box->click();
        box->click();
        // The observer captures local variables by reference, so it is removed before the
        // comparison: a failing QCOMPARE returns from the function at once and would leave it
        // registered.
        NotificationCenter::defaultCenter().removeObserversFor(&receiver);
        QCOMPARE(values, (QList<QVariant>{!before, before}));
    }

    void journalOrderIsStored() {
        OLGeneralPreferenceViewController pane(nullptr, m_defaults.get());
        QComboBox* popUp = pane.journalSortPopUpButton();
        QCOMPARE(popUp->currentIndex(), 0);
        popUp->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the
        // user, so the signal is sent by hand to reach the pane's handler.
        emit popUp->activated(1);
        QCOMPARE(m_defaults->integerForKey(OLJournalSortPreferenceKey), 1);
    }

    void staleLaunchAtLoginIsTurnedOff_data() {
        QTest::addColumn<bool>("agentRunning");
        QTest::newRow("agent not running") << false;
        QTest::newRow("agent running") << true;
    }
    // Showing the pane reconciles the stored flag with the agent's real state: a stored true
    // survives only if the agent is running. The pane is not handed the delegate, so app must
    // exist before show() for its answer to count.
    void staleLaunchAtLoginIsTurnedOff() {
        QFETCH(bool, agentRunning);
        RecordingPreferencesDelegate app;
        app.agentRunning = agentRunning;
        m_defaults->setBool(OLPreferenceLaunchAtLoginKey, true);
        OLGeneralPreferenceViewController pane(nullptr, m_defaults.get());
        pane.show();
        QCOMPARE(m_defaults->boolForKey(OLPreferenceLaunchAtLoginKey), agentRunning);
        QCOMPARE(pane.launchAtLoginCheckbox()->isChecked(), agentRunning);
        QVERIFY(app.calls.isEmpty()); // the login item itself is not touched
    }

    void saysWhenTheHotKeyCannotWork() {
        RecordingPreferencesDelegate app;
        OLGeneralPreferenceViewController pane(nullptr, m_defaults.get());
        pane.show();
        QVERIFY(!pane.hotKeyUnavailableLabel()->isVisible());
        app.unavailableReason = QStringLiteral("This is a Wayland session without X11");
        // The reason is looked up when the pane is shown, so a change made while it is visible
        // needs a hide and a show to appear.
        pane.hide();
        pane.show();
        QVERIFY(pane.hotKeyUnavailableLabel()->isVisible());
        QCOMPARE(pane.hotKeyUnavailableLabel()->text(), app.unavailableReason);
    }

    // The key follows the outcome of the request and not the click, so a request that enables
    // nothing leaves the key without a stored value.
    void launchAtLoginGoesThroughTheBridge() {
        RecordingPreferencesDelegate app;
        OLGeneralPreferenceViewController pane(nullptr, m_defaults.get());
        pane.launchAtLoginCheckbox()->click();
        QCOMPARE(app.calls, QStringList{QStringLiteral("launchAtLogin:1")});
        // The bridge did not enable the agent, so the box shows it off.
        QVERIFY(!pane.launchAtLoginCheckbox()->isChecked());
        QVERIFY(!m_defaults->hasStoredValue(OLPreferenceLaunchAtLoginKey));
    }

    // A combination is taken only with a real modifier. The keypad flag does not count as one, and
    // key -1 stands for a cleared recorder, which leaves the existing hot key in place.
    void recordingAHotKey_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("taken");
        QTest::newRow("control shift K") << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_K) << true;
        QTest::newRow("meta space") << int(Qt::MetaModifier) << int(Qt::Key_Space) << true;
        QTest::newRow("no modifier") << 0 << int(Qt::Key_K) << false;
        QTest::newRow("keypad flag only") << int(Qt::KeypadModifier) << int(Qt::Key_5) << false;
        QTest::newRow("cleared") << 0 << -1 << false;
    }
    void recordingAHotKey() {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(bool, taken);
        RecordingPreferencesDelegate app;
        OLGeneralPreferenceViewController pane(nullptr, m_defaults.get());
        pane.show();
        // Calls the recorder's callback directly, so no key events or focus are needed.
        pane.shortcutRecorderDidChange(Qt::KeyboardModifiers(modifiers), key);
        const OLHotKeyCombination expected{key, OLHotKeyCombination::hotKeyFlags(Qt::KeyboardModifiers(modifiers))};
        const QVariantMap now = m_defaults->dictionaryForKey(OLSidewickAgentHotKeyPreferenceKey);
        if (taken) {
            QCOMPARE(now, expected.plist());
            QCOMPARE(app.hotKeys, QList<QVariantMap>{expected.plist()});
        } else {
            // The pair read here is the registered fallback. The hasStoredValue check below is
            // needed as well, since writing the same pair back would look identical.
            QCOMPARE(now, stored(42, 0x23FF));
            QVERIFY(app.hotKeys.isEmpty());
            QVERIFY(!m_defaults->hasStoredValue(OLSidewickAgentHotKeyPreferenceKey));
        }
    }

    // The pair -1, -1 means no hot key. A missing entry, text that is not a number and a stored 0,
    // 0 are all read that way.
    void storedHotKeyReadsBack_data() {
        QTest::addColumn<QVariantMap>("plist");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("empty") << QVariantMap() << -1 << -1;
        QTest::newRow("zero values") << stored(0, 0) << -1 << -1;
        QTest::newRow("default") << stored(42, 0x23FF) << 42 << 0x23FF;
        QTest::newRow("not numbers") << QVariantMap{{"keyCode", "x"}, {"modifiers", "y"}} << -1 << -1;
    }
    void storedHotKeyReadsBack() {
        QFETCH(QVariantMap, plist);
        QFETCH(int, keyCode);
        QFETCH(int, modifiers);
        const OLHotKeyCombination combination = OLHotKeyCombination::fromPlist(plist);
        QCOMPARE(combination.keyCode, keyCode);
        QCOMPARE(combination.modifiers, modifiers);
    }

    void modifierConversionRoundTrips() {
        const Qt::KeyboardModifiers all = OLGeneralPreferenceViewController::allowedModifierFlags();
        QCOMPARE(OLHotKeyCombination::hotKeyFlags(all), 0x0100 | 0x0200 | 0x0800 | 0x1000);
        QCOMPARE(OLHotKeyCombination::keyboardModifiers(OLHotKeyCombination::hotKeyFlags(all)), all);
        // -1 has all four flag bits set, so testing bits alone would return every modifier. It has
        // to be recognised as "none" first.
        QCOMPARE(OLHotKeyCombination::keyboardModifiers(-1), Qt::KeyboardModifiers());
    }

    // Starts from a stored beta setting so that the return to false is a visible change. The alert
    // list must stay empty, because only the move to beta asks first.
    void publicChannelNeedsNoConfirmation() {
        RecordingPreferencesDelegate app;
        ScriptedAlerts alerts;
        m_defaults->setBool(OLPreferenceEnableBetaUpdatesKey, true);
        OLUpdatePreferenceViewController pane(nullptr, m_defaults.get());
        QVERIFY(pane.isIndependentBuild());
        pane.channelPopUpButton()->setCurrentIndex(0);
        emit pane.channelPopUpButton()->activated(0);
        QVERIFY(alerts.titles().isEmpty());
        QVERIFY(!m_defaults->boolForKey(OLPreferenceEnableBetaUpdatesKey));
        QTRY_VERIFY(pane.channelDescriptionLabel()->text().contains("The Public release channel"));
        QCOMPARE(pane.channelDescriptionLabel()->textInteractionFlags(), Qt::NoTextInteraction);
    }

    // clicks lists the button indexes pressed in turn: 0 switches, 1 opens the mailing list, 2
    // cancels, and -1 presses Escape. The row {1, 0} opens one URL with the alert still up, then
    // switches, giving beta true and one signup.
    void betaChannelIsConfirmed_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<bool>("beta");
        QTest::addColumn<int>("signups");
        QTest::newRow("switch") << QList<int>{0} << true << 0;
        QTest::newRow("cancel") << QList<int>{2} << false << 0;
        QTest::newRow("escape") << QList<int>{-1} << false << 0;
        QTest::newRow("mailing list, then switch") << QList<int>{1, 0} << true << 1;
        QTest::newRow("mailing list, then cancel") << QList<int>{1, 2} << false << 1;
    }
    void betaChannelIsConfirmed() {
        QFETCH(QList<int>, clicks);
        QFETCH(bool, beta);
        QFETCH(int, signups);
        RecordingURLOpener opener;
        MVBundledURLHandler::sharedHandler().setOpener(&opener);
        QWidget host;
        host.show();
        auto* pane = new OLUpdatePreferenceViewController(&host, m_defaults.get());
        QTRY_VERIFY(pane->channelDescriptionLabel()->text().contains("The Public release channel"));
        pane->channelPopUpButton()->setCurrentIndex(1);
        emit pane->channelPopUpButton()->activated(1);
        // The QPointer becomes null when the alert is deleted, which is how the test notices both
        // an alert that closes too early and one that never goes away.
        QPointer<OLAlertViewController> alert = pane->betaConfirmation();
        QVERIFY(alert);
        QTRY_VERIFY(alert->isVisible());
        QCOMPARE(alert->alertTitle()->text(), QStringLiteral("Switch to Beta Updates?"));
        QCOMPARE(alert->paragraphs().size(), 3);
        QCOMPARE(alert->buttons().size(), 3);
        QVERIFY(alert->buttons().at(0)->isDefault());
        QVERIFY(alert->buttons().at(0)->isEmphasized());
        QVERIFY(!alert->buttons().at(1)->isEmphasized() && !alert->buttons().at(2)->isEmphasized());
        for (int click : clicks) {
            QVERIFY2(alert, "the alert closed too early");
            if (click < 0)
                QTest::keyClick(alert.data(), Qt::Key_Escape);
            else
                alert->buttons().at(click)->click();
            // Lets the event loop finish the click before the next pass checks the alert. Without
            // it, an alert closed by the mailing list button could still seem to be there.
            QTest::qWait(10);
        }
        QTRY_VERIFY(!alert);
        QCOMPARE(int(opener.opened().size()), signups);
        MVBundledURLHandler::sharedHandler().setOpener(nullptr);
        QTRY_COMPARE(m_defaults->boolForKey(OLPreferenceEnableBetaUpdatesKey), beta);
        QTRY_VERIFY(pane->channelDescriptionLabel()->text().contains(beta ? "The Beta release channel"
                                                                          : "The Public release channel"));
        // The test itself moved the pop-up to 1 above, so after a cancel the pane has to put it
        // back to 0.
        QCOMPARE(pane->channelPopUpButton()->currentIndex(), beta ? 1 : 0);
        QCOMPARE(pane->channelDescriptionLabel()->text().contains("mailing list"), beta);
        QCOMPARE(pane->channelDescriptionLabel()->textInteractionFlags() != Qt::NoTextInteraction, beta);
    }

    void checkForUpdatesAsksTheApplication() {
        RecordingPreferencesDelegate app;
        OLUpdatePreferenceViewController pane(nullptr, m_defaults.get());
        pane.checkForUpdatesButton()->click();
        QCOMPARE(app.calls, QStringList{QStringLiteral("checkForUpdates")});
    }

    // Only turning the check on is reported: the second click clears the key, yet the list of
    // names stays at one entry.
    void breachCheckIsStoredAndReportedWhenTurnedOn() {
        StatisticsRecorder statistics;
        OLPasswordPreferenceViewController pane(nullptr, m_defaults.get());
        QCheckBox* box = pane.enablePwnedReviewCheckbox();
        QVERIFY(!box->isChecked());
        box->click();
        QVERIFY(m_defaults->boolForKey(OLPreferenceEnablePwnedDetection));
        QCOMPARE(statistics.names, QStringList{StatisticsRecorder::action(87)});
        box->click();
        QVERIFY(!m_defaults->boolForKey(OLPreferenceEnablePwnedDetection));
        QCOMPARE(statistics.names.size(), 1);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file and not in
// a header.
KEYLOFT_TEST_MAIN(TestPreferencePanes)
#include "tst_panes.moc"
