/*
 * Runs the General preferences pane: the constructor ties the check boxes and pop-ups to their
 * preference keys, and the handlers do what a stored value alone cannot. Starting the agent at
 * login and registering its hot key go through the shared OLPreferencesDelegate, which may be
 * null. The hot key is kept in the defaults, and viewWillAppear reads it back into the recorder.
 * The toggles for note data detection and the font post a notification with the new state.
 */
#include "preferences/OLGeneralPreferenceViewController.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/foundation/NotificationCenter.h"
#include "util/OLPreferenceKeys.h"
#include "preferences/OLPreferencesDelegate.h"
#include "preferences/PreferenceBindings.h"
#include "platform/foundation/UserDefaults.h"
#include "ui_OLGeneralPreferenceViewController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>

// Null defaults mean the standard ones. The member is a reference, so defaults passed in must
// outlive the pane.
OLGeneralPreferenceViewController::OLGeneralPreferenceViewController(QWidget* parent, UserDefaults* defaults)
    : OLPreferenceViewController(parent), m_defaults(defaults ? *defaults : UserDefaults::standard()) {
    // A local is enough for the form: setupUi puts the widgets under this pane, which then owns
    // them, and only the pointers needed later are kept.
    Ui::OLGeneralPreferenceViewController ui;
    ui.setupUi(this);
    m_launchAtLoginCheckbox = ui.launchAtLoginCheckbox;
    m_recorderControl = ui.recorderControl;
    m_noteDataDetectionCheckbox = ui.noteDataDetectionCheckbox;
    m_fixedWidthFontCheckbox = ui.fixedWidthFontCheckbox;
    m_sortLabelsPopupButton = ui.sortLabelsPopupButton;
    m_journalSortPopUpButton = ui.journalSortPopUpButton;
    m_enablePwnedReviewCheckbox = ui.enablePwnedReviewCheckbox;
    m_hotKeyUnavailableLabel = ui.hotKeyUnavailableLabel;
    m_hotKeyUnavailableLabel->hide();
    QPushButton* learnMoreAgent = ui.learnMoreAgentButton;
    QPushButton* learnMoreStats = ui.learnMoreStatsButton;
    // The labels' order (0 by name, 1 most used first), read by the labels sheet and the editor.
    m_sortLabelsPopupButton->addItem(tr("Name"), qlonglong(0));
    m_sortLabelsPopupButton->addItem(tr("Most Used"), qlonglong(1));
    m_journalSortPopUpButton->addItem(tr("Date Created"), qlonglong(0));
    m_journalSortPopUpButton->addItem(tr("Date Modified"), qlonglong(1));

    // The login item is the agent's business: the box shows the key, the bridge keeps it.
    PreferenceBindings::bindCheckBox(m_launchAtLoginCheckbox, OLPreferenceLaunchAtLoginKey, m_defaults, false);
    PreferenceBindings::bindCheckBox(m_noteDataDetectionCheckbox, OLPreferenceNoteDataDetectionKey, m_defaults);
    PreferenceBindings::bindCheckBox(m_fixedWidthFontCheckbox, OLPreferenceUseFixedWidthFontKey, m_defaults);
    PreferenceBindings::bindCheckBox(m_enablePwnedReviewCheckbox, OLPreferenceEnablePwnedDetection, m_defaults);
    PreferenceBindings::bindPopUp(m_sortLabelsPopupButton, OLCustomizeLabelsSortKey, m_defaults);
    PreferenceBindings::bindPopUp(m_journalSortPopUpButton, OLJournalSortPreferenceKey, m_defaults);

    // These use clicked and not toggled, so a box changed by code runs no handler; the setChecked
    // in toggleLaunchAtLogin therefore does not start it again.
    connect(m_launchAtLoginCheckbox, &QCheckBox::clicked, this, [this] { toggleLaunchAtLogin(); });
    connect(m_noteDataDetectionCheckbox, &QCheckBox::clicked, this, [this] { toggleNoteDataDetection(); });
    connect(m_fixedWidthFontCheckbox, &QCheckBox::clicked, this, [this] { toggleFontPreference(); });
    connect(learnMoreAgent, &QPushButton::clicked, this, [this] { learnMoreSidewickAgent(); });
    connect(learnMoreStats, &QPushButton::clicked, this, [this] { learnMoreAnonymousStats(); });
    connect(m_recorderControl, &QKeySequenceEdit::editingFinished, this, [this] {
        const QKeySequence sequence = m_recorderControl->keySequence();
        if (sequence.isEmpty()) {
            shortcutRecorderDidChange({}, -1);
            return;
        }
        // A QKeySequence can hold up to four combinations; the hot key takes just the first, so
        // Ctrl+K, Ctrl+L becomes Ctrl+K.
        const QKeyCombination combination = sequence[0];
        shortcutRecorderDidChange(combination.keyboardModifiers(), int(combination.key()));
    });
}

Qt::KeyboardModifiers OLGeneralPreferenceViewController::allowedModifierFlags() {
    return Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
}

void OLGeneralPreferenceViewController::viewWillAppear() {
    OLPreferencesDelegate* delegate = OLPreferencesDelegate::shared();
    // A login setting that is on without a running agent is switched off, also when there is no
    // delegate to ask, so the preference does not claim an agent that isn't there.
    if (m_defaults.boolForKey(OLPreferenceLaunchAtLoginKey) && !(delegate && delegate->isHelperAgentRunning()))
        m_defaults.setBool(OLPreferenceLaunchAtLoginKey, false);
    showHotKey(OLHotKeyCombination::fromPlist(m_defaults.dictionaryForKey(OLSidewickAgentHotKeyPreferenceKey)));
    // Without a delegate the reason is empty, which hides the label.
    const QString unavailable = delegate ? delegate->hotKeyUnavailableReason() : QString();
    m_hotKeyUnavailableLabel->setText(unavailable);
    m_hotKeyUnavailableLabel->setVisible(!unavailable.isEmpty());
}

// Changes only what the recorder shows; nothing is stored or registered. A negative key code, such
// as the -1 reported for an empty recorder, clears the field.
void OLGeneralPreferenceViewController::showHotKey(const OLHotKeyCombination& combination) {
    if (combination.keyCode < 0) {
        m_recorderControl->clear();
        return;
    }
    const Qt::KeyboardModifiers modifiers = OLHotKeyCombination::keyboardModifiers(combination.modifiers);
    m_recorderControl->setKeySequence(QKeySequence(QKeyCombination(modifiers, Qt::Key(combination.keyCode))));
}

void OLGeneralPreferenceViewController::toggleLaunchAtLogin() {
    const bool on = m_launchAtLoginCheckbox->isChecked();
    if (OLPreferencesDelegate* delegate = OLPreferencesDelegate::shared())
        delegate->launchAtLogin(on);
    // The box follows what the bridge kept, not the click.
    m_launchAtLoginCheckbox->setChecked(m_defaults.boolForKey(OLPreferenceLaunchAtLoginKey));
}

// Stores and registers a valid combination. The mask drops modifiers outside the allowed four:
// Ctrl with the keypad's 1 arrives as Control plus Keypad and goes on as Control alone.
void OLGeneralPreferenceViewController::shortcutRecorderDidChange(Qt::KeyboardModifiers modifiers, int keyCode) {
    const OLHotKeyCombination combination{keyCode,
                                          OLHotKeyCombination::hotKeyFlags(modifiers & allowedModifierFlags())};
    if (!combination.isValid()) {
        // A cleared recorder or a key without modifiers: the previous hot key stays in force.
        showHotKey(OLHotKeyCombination::fromPlist(m_defaults.dictionaryForKey(OLSidewickAgentHotKeyPreferenceKey)));
        return;
    }
    // Stored whether or not there is a delegate to register it, so the next viewWillAppear shows
    // the new choice.
    m_defaults.setValue(OLSidewickAgentHotKeyPreferenceKey, combination.plist());
    if (OLPreferencesDelegate* delegate = OLPreferencesDelegate::shared())
        delegate->registerHotKey(combination.plist());
}

void OLGeneralPreferenceViewController::learnMoreSidewickAgent() {
    MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLSidewickAgentLearnMoreURLKey"));
}

void OLGeneralPreferenceViewController::learnMoreAnonymousStats() {
    MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("MVAnonymousStatisticsDetailsURLKey"));
}

// The notification's name is the preference key itself, and the box's state travels under "value",
// so an observer need not read the defaults to learn it.
void OLGeneralPreferenceViewController::toggleNoteDataDetection() {
    NotificationCenter::defaultCenter().post(OLPreferenceNoteDataDetectionKey, nullptr,
                                             {{QStringLiteral("value"), m_noteDataDetectionCheckbox->isChecked()}});
}

void OLGeneralPreferenceViewController::toggleFontPreference() {
    NotificationCenter::defaultCenter().post(OLPreferenceUseFixedWidthFontKey, nullptr,
                                             {{QStringLiteral("value"), m_fixedWidthFontCheckbox->isChecked()}});
}
