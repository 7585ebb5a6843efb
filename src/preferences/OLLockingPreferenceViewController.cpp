/*
 * Connects the pane's controls to the auto-lock delegate, the password reminders and the biometric
 * keychain item. The constructor fills the boxes and attaches the handlers; each showing then
 * reads the auto-lock state again. Turning biometric login on is a chain of callbacks: a notice,
 * then adding the open database's password, and for a duplicate one removal and one more try; if
 * the adding fails, the switch and its default go back to off. A retrieved password lives in one
 * member and one alert, which are wiped together.
 */
#include "preferences/OLLockingPreferenceViewController.h"

#include "platform/foundation/Logging.h"
#include "platform/bioauth/MVBioAuthConfiguration.h"
#include "platform/bioauth/MVBioAuthStatus.h"
#include "platform/bioauth/MVBiometryStatus.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "platform/bioauth/MVKeychainItem.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/foundation/NotificationCenter.h"
#include "preferences/OLPreferencesDelegate.h"
#include "preferences/OLScreenDisplayHelper.h"
#include "preferences/PreferenceBindings.h"
#include "platform/foundation/PropertyList.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/foundation/UserDefaults.h"
#include "ui_OLLockingPreferenceViewController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>

namespace {
const QString NumberKey = QStringLiteral("Number");
const QString TitleKey = QStringLiteral("Title");
const QString WillLockNotification = QStringLiteral("OLApplicationWillLockNotification");
constexpr int StatisticsType = 3;
} // namespace

// Q_INIT_RESOURCE has to be expanded at global scope, so this function cannot move into the
// namespace above.
static void initPreferencesResources() {
    Q_INIT_RESOURCE(preferences);
}

QString OLLockingPreferenceViewController::timerIntervalsResource() {
    return QStringLiteral(":/preferences/OLAutolockTimerIntervals.plist");
}

OLLockingPreferenceViewController::OLLockingPreferenceViewController(QWidget* parent, UserDefaults* defaults,
                                                                     PasswordReminderManager* reminders)
    : OLPreferenceViewController(parent), m_defaults(defaults ? *defaults : UserDefaults::standard()),
      m_reminders(reminders ? *reminders : PasswordReminderManager::shared()) {
    // The form object may go out of scope here: setupUi() makes the widgets children of the pane,
    // and the members keep the pointers that are needed later.
    Ui::OLLockingPreferenceViewController ui;
    ui.setupUi(this);
    m_enableAutolockButton = ui.enableAutolockButton;
    m_timerIntervalButton = ui.timerIntervalButton;
    m_reminderIntervalButton = ui.reminderIntervalButton;
    m_touchIDPreferenceButton = ui.touchIDPreferenceButton;
    m_retrievePasswordButton = ui.retrievePasswordButton;

    setupTimerIntervals();
    // Read before setupReminderIntervals(), which looks this reminder up in the list to select it.
    m_selectedPasswordReminder = m_reminders.currentReminder();
    setupReminderIntervals();
    m_biometryType = MVBiometryStatus().biometryType();

    // Stored first, so that the handler below sees the new value.
    PreferenceBindings::bindCheckBox(m_touchIDPreferenceButton, OLTouchIDEnabledKey, m_defaults);
    // clicked and activated come from the user only. The setChecked() and setCurrentIndex() calls
    // in this class therefore do not run the handlers or save anything.
    connect(m_enableAutolockButton, &QCheckBox::clicked, this, [this] { toggleAutolock(); });
    connect(m_timerIntervalButton, &QComboBox::activated, this, [this](int index) { changeTimerInterval(index); });
    connect(m_reminderIntervalButton, &QComboBox::activated, this,
            [this](int index) { changePasswordReminder(index); });
    connect(m_touchIDPreferenceButton, &QCheckBox::clicked, this, [this] { toggleTouchIDPreference(); });
    connect(m_retrievePasswordButton, &QPushButton::clicked, this, [this] { retrievePassword(); });
    // The application's lock wipes a password that is still on screen. The callback captures this,
    // so the destructor has to remove the observer.
    NotificationCenter::defaultCenter().addObserver(WillLockNotification, nullptr, this,
                                                    [this](const Notification&) { wipeRetrievedPassword(); });
}

OLLockingPreferenceViewController::~OLLockingPreferenceViewController() {
    NotificationCenter::defaultCenter().removeObserversFor(this);
    // The alert's parent is the window and not the pane, so it could outlive the pane with the
    // password in it.
    wipeRetrievedPassword();
}

void OLLockingPreferenceViewController::setupTimerIntervals() {
    // Comes before the read, since the path of the list lies inside the compiled-in resources.
    initPreferencesResources();
    Error error;
    m_timerIntervals = PropertyList::readFile(timerIntervalsResource(), &error).toList();
    // A failed read is only logged. The list is then empty, the box has no entries and
    // selectedTimerInterval() answers an empty map.
    if (error)
        qCWarning(lcPreferences).noquote() << "Unable to read the auto-lock intervals:" << error.toString();
    for (const QVariant& entry : std::as_const(m_timerIntervals)) {
        const QVariantMap interval = entry.toMap();
        // Added in list order, so that an index in the box is also an index in m_timerIntervals;
        // the handlers rely on this.
        m_timerIntervalButton->addItem(interval.value(TitleKey).toString(), interval.value(NumberKey));
    }
    OLPreferencesDelegate* delegate = OLPreferencesDelegate::shared();
    // Without a delegate -1 is looked up, which leaves the box unselected unless an entry has that
    // number.
    selectTimerInterval(delegate ? delegate->autolockTimerInterval() : -1.0f);
}

void OLLockingPreferenceViewController::selectTimerInterval(float seconds) {
    // Exactly equal as floats: an interval that no entry has selects none, and stays in force
    // until the user picks one.
    int selected = -1;
    // Stops at the first match, so of two entries with the same number the earlier one is
    // selected.
    for (int i = 0; i < m_timerIntervals.size() && selected < 0; ++i)
        if (m_timerIntervals.at(i).toMap().value(NumberKey).toFloat() == seconds)
            selected = i;
    // An index of -1 clears the selection of the box.
    m_timerIntervalButton->setCurrentIndex(selected);
}

QVariantMap OLLockingPreferenceViewController::selectedTimerInterval() const {
    // The index is -1 while nothing is selected, hence the test of both ends before the list is
    // read.
    const int index = m_timerIntervalButton->currentIndex();
    return index >= 0 && index < m_timerIntervals.size() ? m_timerIntervals.at(index).toMap() : QVariantMap();
}

void OLLockingPreferenceViewController::setupReminderIntervals() {
    m_passwordReminders = m_reminders.passwordReminders();
    if (m_passwordReminders.isEmpty()) {
        m_reminderIntervalButton->setEnabled(false);
        qCWarning(lcPreferences) << "Error loading password reminders: (null)";
        return;
    }
    for (const PasswordReminder& reminder : std::as_const(m_passwordReminders))
        m_reminderIntervalButton->addItem(reminder.title, reminder.interval);
    // indexOf() gives -1 when the current reminder is not in the list, and the box then shows no
    // selection.
    m_reminderIntervalButton->setCurrentIndex(int(m_passwordReminders.indexOf(m_selectedPasswordReminder)));
}

void OLLockingPreferenceViewController::viewWillAppear() {
    OLPreferencesDelegate* delegate = OLPreferencesDelegate::shared();
    // No delegate counts as auto-lock off, which also disables the interval box.
    const bool enabled = delegate && delegate->isAutolockEnabled();
    m_enableAutolockButton->setChecked(enabled);
    m_timerIntervalButton->setEnabled(enabled);
    // Read again at each showing, because the interval in force may have changed since the pane
    // was built.
    if (delegate)
        selectTimerInterval(delegate->autolockTimerInterval());

    if (!MVBioAuthConfiguration::sharedConfiguration().isBiometricAuthAvailable()) {
        m_touchIDPreferenceButton->setEnabled(false);
        m_retrievePasswordButton->setEnabled(false);
        m_reminderIntervalButton->setEnabled(false);
    }
    // Comes last, since the message takes the interval from the box that was set above.
    postSettingsAction(22);
}

// The base class passes on only hides that do not come from the window system, so leaving the tab
// wipes the password while minimizing the window does not.
void OLLockingPreferenceViewController::viewDidDisappear() {
    wipeRetrievedPassword();
}

void OLLockingPreferenceViewController::postSettingsAction(int action) const {
    // The settings of the pane: the chosen interval (null when none is chosen) and the switch.
    const QVariantMap interval = selectedTimerInterval();
    const OLPreferencesDelegate* delegate = OLPreferencesDelegate::shared();
    MVStatisticsMessenger::sharedMessenger().postObject(
        {{QStringLiteral("action"), MVStatisticsMessenger::nameForStatisticsAction(action)},
         {QStringLiteral("timer_interval"), interval.isEmpty() ? QVariant() : interval.value(NumberKey)},
         {QStringLiteral("autolock_enabled"), delegate && delegate->isAutolockEnabled()}},
        StatisticsType);
}

void OLLockingPreferenceViewController::toggleAutolock() {
    // The click has already flipped the box, so this is the new state.
    const bool on = m_enableAutolockButton->isChecked();
    m_timerIntervalButton->setEnabled(on);
    OLPreferencesDelegate* delegate = OLPreferencesDelegate::shared();
    if (!delegate)
        return;
    // The setter goes first: saving writes the settings that the delegate holds at that moment.
    delegate->setAutolockEnabled(on);
    delegate->saveAutolockConfiguration();
    if (on)
        postSettingsAction(23);
}

void OLLockingPreferenceViewController::changeTimerInterval(int index) {
    OLPreferencesDelegate* delegate = OLPreferencesDelegate::shared();
    if (!delegate || index < 0 || index >= m_timerIntervals.size())
        return;
    // The same toFloat() conversion as in selectTimerInterval(), so an interval that the delegate
    // hands back unchanged matches its entry exactly.
    delegate->setAutolockTimerInterval(m_timerIntervals.at(index).toMap().value(NumberKey).toFloat());
    delegate->saveAutolockConfiguration();
}

void OLLockingPreferenceViewController::changePasswordReminder(int index) {
    if (index < 0 || index >= m_passwordReminders.size())
        return;
    // The member follows the choice, so that selectedPasswordReminder() agrees with the interval
    // handed to the manager.
    m_selectedPasswordReminder = m_passwordReminders.at(index);
    m_reminders.setInterval(m_selectedPasswordReminder.interval);
}

void OLLockingPreferenceViewController::presentError(const Error& error) {
    MVMacAlertController(error.localizedDescription(), error.failureReason(), MVMacAlertController::Critical)
        .presentAlert(window());
}

// The binding has stored the new state of the switch before this runs. Switching off removes the
// keychain item; switching on first shows a notice and adds the item when that is dismissed.
void OLLockingPreferenceViewController::toggleTouchIDPreference() {
    const bool face = m_biometryType == MVBiometryStatus::Face;
    const QString prompt = face ? tr("Authenticate to enable Face ID login for Keyloft")
                                : tr("Authenticate to enable Touch ID login for Keyloft");
    Error error;
    std::shared_ptr<MVKeychainItem> item = MVKeychainItem::create(OLTouchIDKeychainAccountName, prompt, &error);
    if (!item) {
        qCWarning(lcPreferences).noquote()
            << QStringLiteral("Failure to instantiate a new keychain item for query operations: %1")
                   .arg(error.toString());
        presentError(error);
        return;
    }

    // The callbacks may run after the pane is gone, so they test this pointer before they use it.
    // They hold the item by shared pointer, which keeps it alive beyond this function.
    QPointer<OLLockingPreferenceViewController> self(this);
    if (!m_touchIDPreferenceButton->isChecked()) {
        item->removePassword([self, item](int status) {
            // An item that was not found is as good as removed, so switching off without a stored
            // password raises no error.
            if (status == MVBioAuthStatusSuccess || status == MVBioAuthStatusItemNotFound || !self)
                return;
            const Error failure = MVKeychainItem::errorMessageForStatus(status);
            qCWarning(lcPreferences).noquote()
                << QStringLiteral("Error attempting to clear the keychain item when disabling the login preference: %1")
                       .arg(failure.toString());
            self->presentError(failure);
        });
        return;
    }

    MVStatisticsMessenger::sharedMessenger().postAction(2, StatisticsType);
    MVMacAlertController notice(
        face ? tr("Face ID Isn't Forever") : tr("Touch ID Isn't Forever"),
        face ? tr("Don't forget your password! When Face ID becomes unavailable you will need your Master Password to "
                  "login to Keyloft.")
             : tr("Don't forget your password! When Touch ID becomes unavailable you will need your Master Password "
                  "to login to Keyloft."),
        MVMacAlertController::Critical);
    // The password is fetched in addLoginPassword(), after the notice is dismissed, and not held
    // while the notice is open.
    notice.addAction(MVAlertAction::actionWithTitle(tr("Dismiss"), MVAlertAction::Default, [self, item] {
        if (self)
            self->addLoginPassword(item);
    }));
    notice.presentAlert(window());
}

// Each path ends in finishAddingLoginPassword() while the pane exists. With the statuses
// duplicate, success, success the item is added, removed and added again, and the result is true.
void OLLockingPreferenceViewController::addLoginPassword(std::shared_ptr<MVKeychainItem> item) {
    // The password of the open database; with none (the application locked meanwhile) there is
    // nothing to keep, and an empty item would only fail at the next unlock.
    auto password = std::make_shared<SecureBytes>();
    if (SealbaseManager* manager = SealbaseManager::sharedManager()) {
        *password = manager->cachedPassword();
    }
    if (password->isEmpty()) {
        qCWarning(lcPreferences) << "No open database: the keychain item for login preference is not added";
        // No keychain call was made here, so a status is supplied for the error that the user
        // sees.
        finishAddingLoginPassword(false, MVBioAuthStatusInteractionNotAllowed);
        return;
    }

    QPointer<OLLockingPreferenceViewController> self(this);
    qCInfo(lcPreferences) << "Attempting to add new keychain item for login preference...";
    // The bytes are shared with the callbacks because a duplicate needs them for a second try.
    // Each branch that ends the attempt clears them, whether or not the pane still exists.
    item->addPassword(*password, [self, item, password](int status) {
        if (status == MVBioAuthStatusSuccess) {
            qCInfo(lcPreferences) << "Keychain item for login preference successfully added";
            password->clear();
            if (self)
                self->finishAddingLoginPassword(true, status);
            return;
        }
        qCWarning(lcPreferences).noquote()
            << QStringLiteral("Failed to add keychain item for login preference, error code: %1").arg(status);
        // Only a duplicate is worth another try; a different failure ends here with its own
        // status.
        if (status != MVBioAuthStatusDuplicateItem) {
            password->clear();
            if (self)
                self->finishAddingLoginPassword(false, status);
            return;
        }
        qCInfo(lcPreferences) << "Duplicate keychain item detected for login preference, attempting to remove";
        item->removePassword([self, item, password](int removed) {
            // The second add goes ahead only after a successful removal. Otherwise the status of
            // the removal, not the earlier duplicate, is what gets reported.
            if (removed != MVBioAuthStatusSuccess) {
                qCWarning(lcPreferences).noquote()
                    << QStringLiteral("Remove of existing keychain item has failed, error code: %1").arg(removed);
                password->clear();
                if (self)
                    self->finishAddingLoginPassword(false, removed);
                return;
            }
            qCInfo(lcPreferences) << "Duplicate keychain item successfully removed, re-attempting to add new "
                                     "keychain item for login preference...";
            item->addPassword(*password, [self, password](int retried) {
                // Cleared before the status is looked at, since no further try follows: a second
                // duplicate is reported as a failure.
                password->clear();
                if (retried == MVBioAuthStatusSuccess)
                    qCInfo(lcPreferences) << "Keychain item for login preference successfully added";
                else
                    qCWarning(lcPreferences).noquote()
                        << QStringLiteral("Failed to add new keychain item after deleting duplicate, error code: %1")
                               .arg(retried);
                if (self)
                    self->finishAddingLoginPassword(retried == MVBioAuthStatusSuccess, retried);
            });
        });
    });
}

// On success nothing is left to do, as the click has already checked the box and stored the
// default.
void OLLockingPreferenceViewController::finishAddingLoginPassword(bool added, int lastStatus) {
    if (added)
        return;
    // setChecked() emits no clicked signal, so toggleTouchIDPreference() does not run again and
    // try to remove the item.
    m_touchIDPreferenceButton->setChecked(false);
    m_defaults.setBool(OLTouchIDEnabledKey, false);
    // A user who cancelled knows why the switch went back, so no alert follows; other failures are
    // explained.
    if (lastStatus != MVBioAuthStatusUserCancelled)
        presentError(MVKeychainItem::errorMessageForStatus(lastStatus));
}

void OLLockingPreferenceViewController::retrievePassword() {
    // Checked before the keychain item is created, so that with the lid closed no lookup is
    // started.
    if (!OLScreenDisplayHelper::isBuiltInDisplayActive()) {
        MVMacAlertController(tr("Your Macbook's screen lid is closed"),
                             tr("To utilize the Touch ID sensor to retrieve your password, your Macbook's screen lid "
                                "needs to be open. Please open your Macbook's screen lid and retry."),
                             MVMacAlertController::Warning)
            .presentAlert(window());
        return;
    }
    Error error;
    std::shared_ptr<MVKeychainItem> item = MVKeychainItem::create(
        OLTouchIDKeychainAccountName, tr("Retrieve your Keyloft password from the Secure Enclave"), &error);
    if (!item) {
        presentError(error);
        return;
    }
    QPointer<OLLockingPreferenceViewController> self(this);
    item->lookupPassword([self, item](int status, SecureBytes password) {
        // Cancelling ends quietly, as in finishAddingLoginPassword(). Without the pane there is no
        // place to show the password.
        if (!self || status == MVBioAuthStatusUserCancelled)
            return;
        if (status != MVBioAuthStatusSuccess) {
            self->presentError(MVKeychainItem::errorMessageForStatus(status));
            return;
        }
        self->showRetrievedPassword(password.toString());
    });
}

void OLLockingPreferenceViewController::showRetrievedPassword(QString password) {
    // Closes an alert that is still open, so that at most one holds a password. It has to come
    // before the member takes the new one, which it would wipe.
    wipeRetrievedPassword();
    // Moved, so that the parameter does not stay behind as a second holder of the password.
    m_retrievedPassword = std::move(password);
    // Always a real box, never an answerer's stand-in: it is the one place the password is
    // shown, and it must be found again to be wiped.
    auto* box = new QMessageBox(QMessageBox::Information, tr("Retrieved Password"), tr("Retrieved Password"),
                                QMessageBox::NoButton, window());
    // The box deletes itself once closed; m_retrievedPasswordAlert is a QPointer and turns null
    // with it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The text cannot be selected, which leaves the Copy button as the way to the clipboard.
    box->setTextInteractionFlags(Qt::NoTextInteraction);
    box->setInformativeText(m_retrievedPassword);
    QPushButton* dismiss = box->addButton(tr("Dismiss"), QMessageBox::AcceptRole);
    QPushButton* copy = box->addButton(tr("Copy"), QMessageBox::ActionRole);
    box->setDefaultButton(dismiss);
    // A message box ignores close() when it has no escape button, and neither of these roles makes
    // one by itself. wipeRetrievedPassword() depends on that close.
    box->setEscapeButton(dismiss);
    // Copying comes before the wipe, which empties the member. The comparison fails when the wipe
    // itself closed the box, as it has cleared the pointer by then, and so it is not entered
    // twice.
    connect(box, &QMessageBox::finished, this, [this, box, copy] {
        if (box->clickedButton() == copy && !m_retrievedPassword.isEmpty())
            MVEraseboard::sharedEraseboard().setString(m_retrievedPassword);
        if (m_retrievedPasswordAlert == box)
            wipeRetrievedPassword();
    });
    m_retrievedPasswordAlert = box;
    box->setWindowModality(Qt::WindowModal);
    // Returns at once and does not wait for an answer; the rest happens in the finished handler.
    box->open();
}

void OLLockingPreferenceViewController::wipeRetrievedPassword() {
    if (QMessageBox* box = m_retrievedPasswordAlert) {
        // Cleared before close(), which emits finished straight away; the handler would otherwise
        // call back into this function.
        m_retrievedPasswordAlert = nullptr;
        // The box holds a string of its own, so wiping the member alone would leave the password
        // in its label.
        box->setInformativeText(QString());
        box->close();
    }
    wipeString(m_retrievedPassword);
}
