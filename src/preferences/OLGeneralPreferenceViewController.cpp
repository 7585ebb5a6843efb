#include "preferences/OLGeneralPreferenceViewController.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/foundation/NotificationCenter.h"
#include "util/OLPreferenceKeys.h"
#include "preferences/OLPreferencesDelegate.h"
#include "preferences/PreferenceBindings.h"
#include "platform/foundation/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

OLGeneralPreferenceViewController::OLGeneralPreferenceViewController(QWidget* parent, UserDefaults* defaults)
    : OLPreferenceViewController(parent), m_defaults(defaults ? *defaults : UserDefaults::standard()) {
    m_launchAtLoginCheckbox = new QCheckBox(tr("Start Sidewick at login"), this);
    m_recorderControl = new QKeySequenceEdit(this);
    m_noteDataDetectionCheckbox = new QCheckBox(tr("Detect links, dates and addresses in notes"), this);
    m_fixedWidthFontCheckbox = new QCheckBox(tr("Use a fixed-width font in entries and notes"), this);
    // The labels' order (0 by name, 1 most used first), read by the labels sheet and the editor.
    m_sortLabelsPopupButton = new QComboBox(this);
    m_sortLabelsPopupButton->addItem(tr("Name"), qlonglong(0));
    m_sortLabelsPopupButton->addItem(tr("Most Used"), qlonglong(1));
    m_journalSortPopUpButton = new QComboBox(this);
    m_journalSortPopUpButton->addItem(tr("Date Created"), qlonglong(0));
    m_journalSortPopUpButton->addItem(tr("Date Modified"), qlonglong(1));
    m_enablePwnedReviewCheckbox = new QCheckBox(tr("Check passwords against known data breaches"), this);
    auto* learnMoreAgent = new QPushButton(tr("Learn More…"), this);
    m_hotKeyUnavailableLabel = new QLabel(this);
    m_hotKeyUnavailableLabel->setObjectName(QStringLiteral("hotKeyUnavailableLabel"));
    m_hotKeyUnavailableLabel->setWordWrap(true);
    m_hotKeyUnavailableLabel->hide();
    auto* learnMoreStats = new QPushButton(tr("About Anonymous Statistics…"), this);

    auto* agentRow = new QHBoxLayout;
    agentRow->addWidget(m_launchAtLoginCheckbox);
    agentRow->addWidget(learnMoreAgent);
    auto* form = new QFormLayout;
    form->addRow(agentRow);
    form->addRow(tr("Quick access hot key:"), m_recorderControl);
    form->addRow(m_hotKeyUnavailableLabel);
    form->addRow(m_noteDataDetectionCheckbox);
    form->addRow(m_fixedWidthFontCheckbox);
    form->addRow(tr("Sort labels by:"), m_sortLabelsPopupButton);
    form->addRow(tr("Journal order:"), m_journalSortPopUpButton);
    form->addRow(m_enablePwnedReviewCheckbox);
    form->addRow(learnMoreStats);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();

    // The login item is the agent's business: the box shows the key, the bridge keeps it.
    PreferenceBindings::bindCheckBox(m_launchAtLoginCheckbox, OLPreferenceLaunchAtLoginKey, m_defaults, false);
    PreferenceBindings::bindCheckBox(m_noteDataDetectionCheckbox, OLPreferenceNoteDataDetectionKey, m_defaults);
    PreferenceBindings::bindCheckBox(m_fixedWidthFontCheckbox, OLPreferenceUseFixedWidthFontKey, m_defaults);
    PreferenceBindings::bindCheckBox(m_enablePwnedReviewCheckbox, OLPreferenceEnablePwnedDetection, m_defaults);
    PreferenceBindings::bindPopUp(m_sortLabelsPopupButton, OLCustomizeLabelsSortKey, m_defaults);
    PreferenceBindings::bindPopUp(m_journalSortPopUpButton, OLJournalSortPreferenceKey, m_defaults);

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
        const QKeyCombination combination = sequence[0];
        shortcutRecorderDidChange(combination.keyboardModifiers(), int(combination.key()));
    });
}

Qt::KeyboardModifiers OLGeneralPreferenceViewController::allowedModifierFlags() {
    return Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
}

void OLGeneralPreferenceViewController::viewWillAppear() {
    OLPreferencesDelegate* delegate = OLPreferencesDelegate::shared();
    if (m_defaults.boolForKey(OLPreferenceLaunchAtLoginKey) && !(delegate && delegate->isHelperAgentRunning()))
        m_defaults.setBool(OLPreferenceLaunchAtLoginKey, false);
    showHotKey(OLHotKeyCombination::fromPlist(m_defaults.dictionaryForKey(OLSidewickAgentHotKeyPreferenceKey)));
    const QString unavailable = delegate ? delegate->hotKeyUnavailableReason() : QString();
    m_hotKeyUnavailableLabel->setText(unavailable);
    m_hotKeyUnavailableLabel->setVisible(!unavailable.isEmpty());
}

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

void OLGeneralPreferenceViewController::shortcutRecorderDidChange(Qt::KeyboardModifiers modifiers, int keyCode) {
    const OLHotKeyCombination combination{keyCode,
                                          OLHotKeyCombination::hotKeyFlags(modifiers & allowedModifierFlags())};
    if (!combination.isValid()) {
        // A cleared recorder or a key without modifiers: the previous hot key stays in force.
        showHotKey(OLHotKeyCombination::fromPlist(m_defaults.dictionaryForKey(OLSidewickAgentHotKeyPreferenceKey)));
        return;
    }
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

void OLGeneralPreferenceViewController::toggleNoteDataDetection() {
    NotificationCenter::defaultCenter().post(OLPreferenceNoteDataDetectionKey, nullptr,
                                             {{QStringLiteral("value"), m_noteDataDetectionCheckbox->isChecked()}});
}

void OLGeneralPreferenceViewController::toggleFontPreference() {
    NotificationCenter::defaultCenter().post(OLPreferenceUseFixedWidthFontKey, nullptr,
                                             {{QStringLiteral("value"), m_fixedWidthFontCheckbox->isChecked()}});
}
