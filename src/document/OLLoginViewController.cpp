/*
 * Builds the unlock screen and takes it from a typed or biometrically released password to an open
 * database and the content view. Both routes meet in loginWithPassword, which checks a non-empty
 * password, opens the database in the background, runs loginSucceeded or loginFailed and then
 * emits loginFinished. Window activation enters by windowDidBecomeMain, which posts the decision
 * whether to offer the biometric prompt. Flags for a login under way, a prompt already made and a
 * requested manual entry link these paths, so the order in which they are set matters.
 */
#include "document/OLLoginViewController.h"

#include "util/ApplicationDelegate.h"
#include "info/OLPostLoginPromptChain.h"

#include "mainwindow/EditWindowController.h"
#include "platform/foundation/Logging.h"
#include "platform/MVBioAuth.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "sync/MVSyncController.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "document/OLDocument.h"
#include "controls/OLHoverButton.h"
#include "controls/OLInsetSecureTextField.h"
#include "document/OLLoginNotifications.h"
#include "document/OLLoginView.h"
#include "controls/OLMaskToggleView.h"
#include "document/OLScreenParts.h"
#include "platform/sealbase/SealbaseManager.h"
#include "quickaccess/OLDatabaseUnlock.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/foundation/UserDefaults.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A setting that is not a number (or a boolean) counts as off.
bool numberSetting(const QString& key) {
    // A setting stored as the text "true" counts as off here, although QVariant itself would
    // convert it to true. The number 1 and the boolean true count as on.
    const QVariant value = UserDefaults::standard().value(key);
    const auto type = value.typeId();
    if (type != QMetaType::Bool && type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::Double &&
        type != QMetaType::UInt && type != QMetaType::ULongLong)
        return false;
    return value.toBool();
}

constexpr int CancelledPromptResetMs = 1000;
} // namespace

OLLoginViewController::OLLoginViewController(OLDocument* document, EditWindowController* windowController,
                                             QObject* parent)
    : QObject(parent), m_document(document), m_windowController(windowController) {
    buildView();
}

OLLoginViewController::~OLLoginViewController() {
    if (m_passwordView)
        m_passwordView->setDelegate(nullptr);
}

void OLLoginViewController::buildView() {
    m_loginView.reset(new OLLoginView);
    auto* column = new QWidget(m_loginView);
    column->setObjectName(QStringLiteral("loginControlsView"));
    column->setMinimumWidth(360);
    column->setMaximumWidth(420);
    auto* layout = new QVBoxLayout(column);

    layout->addWidget(OLScreenParts::heading(tr("Unlock Keyloft"), column));
    layout->addWidget(OLScreenParts::paragraph(tr("Enter your master password to unlock Keyloft."), column));

    m_passwordView = new OLMaskToggleView(column);
    m_passwordView->setObjectName(QStringLiteral("loginPasswordField"));
    m_passwordView->setPlaceholderString(tr("Master Password"));
    m_passwordView->setDelegate(this);
    layout->addWidget(m_passwordView);

    m_loginErrorLabel = OLScreenParts::errorLabel(QStringLiteral("loginErrorLabel"), column);
    layout->addWidget(m_loginErrorLabel);

    m_loginPasswordReminderLabel =
        new QLabel(tr("Please enter your master password to make sure you still remember it."), column);
    m_loginPasswordReminderLabel->setWordWrap(true);
    m_loginPasswordReminderLabel->hide();
    layout->addWidget(m_loginPasswordReminderLabel);

    m_loginButton = new QPushButton(tr("Unlock"), column);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setDefault(true);
    layout->addWidget(m_loginButton);

    m_loginSpinner = OLScreenParts::spinner(column);
    layout->addWidget(m_loginSpinner);

    m_biometryLoginButton = new QPushButton(tr("Unlock with Fingerprint"), column);
    m_biometryLoginButton->setObjectName(QStringLiteral("biometryLoginButton"));
    m_biometryLoginButton->hide();
    m_biometryLoginButton->setEnabled(false);
    layout->addWidget(m_biometryLoginButton);

    m_biometryUnavailableLabel = new QLabel(tr("Fingerprint unlock is unavailable"), column);
    m_biometryUnavailableLabel->hide();
    layout->addWidget(m_biometryUnavailableLabel);

    m_loginOptionsPopupButton = new QToolButton(column);
    m_loginOptionsPopupButton->setText(tr("Options"));
    m_loginOptionsPopupButton->setPopupMode(QToolButton::InstantPopup);
    m_loginOptionsPopupButton->setMenu(new QMenu(m_loginOptionsPopupButton));
    layout->addWidget(m_loginOptionsPopupButton, 0, Qt::AlignHCenter);
    // Shown only with something to offer: a visible item, or the hidden ones while Ctrl and
    // Alt are held.
    m_loginOptionsPopupButton->menu()->installEventFilter(this);
    // The fields take the keys, modifiers too: their presses and releases tell the view.
    for (QLineEdit* field : m_loginView->findChildren<QLineEdit*>())
        field->installEventFilter(this);
    connect(m_loginView, &OLLoginView::cmdAndOptionPressedChanged, this,
            &OLLoginViewController::updateLoginOptionsVisibility);
    // The menu is still empty here, so this first call hides the button; the filter installed
    // above brings it back once a visible action is added.
    updateLoginOptionsVisibility();

    auto* outer = new QVBoxLayout(m_loginView);
    outer->addStretch(1);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(2);

    connect(m_loginButton, &QPushButton::clicked, this, [this] { login(); });
    connect(m_biometryLoginButton, &QPushButton::clicked, this, [this] { biometricLoginPrompt(); });
}

QLineEdit* OLLoginViewController::activeMasterPasswordField() const {
    return m_passwordView->activeTextField();
}

void OLLoginViewController::setPasswordReminder(std::function<bool()> isReminderDatePassed,
                                                std::function<void()> updateReminderDate) {
    m_isReminderDatePassed = std::move(isReminderDatePassed);
    m_updateReminderDate = std::move(updateReminderDate);
}

void OLLoginViewController::maskViewReturnKeyPressed(QObject* sender) {
    (void)sender;
    login();
}

// A visible item that is not a separator is enough to show the button. With one hidden item alone
// it shows while Ctrl and Alt are held, and an open menu keeps it in place after the keys are
// released; the menu's hide event then runs this again.
void OLLoginViewController::updateLoginOptionsVisibility() {
    QMenu* menu = m_loginOptionsPopupButton->menu();
    const QList<QAction*> items = menu->actions();
    const bool offered = std::any_of(items.begin(), items.end(),
                                     [](const QAction* item) { return item->isVisible() && !item->isSeparator(); });
    const bool hiddenOnes = !items.isEmpty() && m_loginView->cmdAndOptionPressed();
    m_loginOptionsPopupButton->setVisible(offered || hiddenOnes || menu->isVisible());
}

// Watches without consuming: these branches do not stop an event, so the fields and the menu still
// handle it.
bool OLLoginViewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        windowDidBecomeMain();
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && qobject_cast<QLineEdit*>(watched))
        m_loginView->flagsChanged(OLLoginView::modifiersAfter(static_cast<QKeyEvent*>(event)));
    // The filter runs before the menu has handled the event, so the update is queued to see the
    // menu's state afterwards.
    if (watched == m_loginOptionsPopupButton->menu() &&
        (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged ||
         event->type() == QEvent::ActionRemoved || event->type() == QEvent::Hide))
        QMetaObject::invokeMethod(this, &OLLoginViewController::updateLoginOptionsVisibility, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

// Marks the password as typed. The biometric route sets the mark to false, and loginSucceeded
// reads it to decide whether to update the reminder date.
void OLLoginViewController::login() {
    m_isManualEntry = true;
    loginWithPassword(activeMasterPasswordField()->text());
}

void OLLoginViewController::toggleLoginOptions() {
    m_loginOptionsPopupButton->showMenu();
}

void OLLoginViewController::setControlsEnabled(bool enabled) {
    activeMasterPasswordField()->setEnabled(enabled);
    m_loginButton->setEnabled(enabled);
}

void OLLoginViewController::clearPasswordFields() {
    m_passwordView->securePasswordField()->clear();
    m_passwordView->plaintextPasswordField()->clear();
}

// Takes the password from either route and ends in one of three ways. An empty one returns with no
// error and no signal; one that passwordIsValid rejects fails at once; any other is tried against
// the database in the background, and the callback reports the outcome.
void OLLoginViewController::loginWithPassword(QString password) {
    // The password is verified masked.
    if (activeMasterPasswordField() == m_passwordView->plaintextPasswordField())
        m_passwordView->toggleMasking(m_passwordView->maskButton());
    if (password.isEmpty())
        return;

    // While this is set, windowDidBecomeMain returns early, so switching windows during the
    // background open does not queue another biometric offer.
    m_loggingIn = true;
    m_biometryLoginButton->hide();
    m_biometryLoginButton->setEnabled(false);
    m_loginSpinner->show();
    setControlsEnabled(false);

    if (!SealbaseManager::passwordIsValid(password)) {
        wipeString(password);
        loginFailed();
        m_loggingIn = false;
        emit loginFinished(false);
        return;
    }

    OLDatabaseUnlock::openInBackground(m_document->sealbaseManager(), password, this, [this](bool opened) {
        if (opened) {
            // windowDidBecomeMain takes an unlocked database with this flag set as an unlock made
            // elsewhere and calls loginSucceeded itself; clearing it keeps this unlock from being
            // handled a second time.
            m_document->setLoggedInFromSWK(false);
            loginSucceeded();
        } else {
            loginFailed();
        }
        // Cleared after the outcome is handled, so a window activation during that handling still
        // finds the login under way, while listeners to loginFinished find it over.
        m_loggingIn = false;
        emit loginFinished(opened);
    });
}

// When the reminder has requested a manual entry, a wrong password brings an alert offering
// biometrics instead of the usual error text, since the user may have forgotten it. Either way the
// controls come back for another try.
void OLLoginViewController::loginFailed() {
    m_loginSpinner->hide();
    if (m_loginIsRequestingManualEntry) {
        const QString biometry =
            MVBiometryStatus().biometryType() == MVBiometryStatus::Face ? tr("Face ID") : tr("Touch ID");
        MVMacAlertController alert(
            tr("Did You Forget Your Password?"),
            tr("If you have forgotten your password, use %@ to login, then visit Preferences, Locking to retrieve your "
               "password.")
                .replace(QStringLiteral("%@"), biometry),
            MVMacAlertController::Warning);
        QPointer<OLLoginViewController> self(this);
        alert.addAction(MVAlertAction::actionWithTitle(tr("Login with %@").replace(QStringLiteral("%@"), biometry),
                                                       MVAlertAction::Default, [self] {
                                                           if (self)
                                                               self->presentBiometricPrompt();
                                                       }));
        alert.addAction(MVAlertAction::actionWithTitle(tr("Try Again"), MVAlertAction::Cancel));
        alert.presentAlert(m_windowController->window());
    } else {
        m_loginErrorLabel->setText(tr("Invalid password, please try again"));
    }
    m_loginErrorLabel->show();
    // Enabling comes before focusing, because Qt gives no focus to a disabled widget.
    setControlsEnabled(true);
    displayBiometryLoginButtonIfEnabled();
    focusOnLoginViewPasswordField();
}

// Runs after this screen's own unlock and also from windowDidBecomeMain when the database was
// unlocked elsewhere. It leaves the screen ready for its next use: error gone, controls enabled,
// fields empty.
void OLLoginViewController::loginSucceeded() {
    m_alreadyPromptedForTouchID = false;
    setControlsEnabled(true);
    m_loginSpinner->hide();
    displayBiometryLoginButtonIfEnabled();
    m_loginErrorLabel->clear();
    m_loginErrorLabel->hide();
    // The date is updated only when the reminder asked for the password and it was typed; a
    // biometric login during a pending reminder leaves it alone.
    if (m_loginIsRequestingManualEntry && m_isManualEntry && m_updateReminderDate)
        m_updateReminderDate();
    clearPasswordFields();
    m_windowController->showContentView();
    if (LoginDelegate* delegate = m_windowController->loginDelegate())
        delegate->loginComplete(m_windowController);
    qCInfo(lcMainWindow) << "Unlocked";
    // The prompts after an unlock are not shown when the helper agent launched the application.
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    if (!app || !app->applicationLaunchedAgent())
        OLPostLoginPromptChain::runShared();
}

void OLLoginViewController::focusOnLoginViewPasswordField() {
    // Focusing selects the field's text, so a retry after a wrong password replaces it.
    QLineEdit* field = activeMasterPasswordField();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void OLLoginViewController::displayBiometryLoginButtonIfEnabled() {
    const bool on = numberSetting(OLTouchIDEnabledKey) && MVBiometryStatus().isBiometricAuthAvailable();
    m_biometryLoginButton->setVisible(on);
    m_biometryLoginButton->setEnabled(on);
}

void OLLoginViewController::displayBiometryError(const Error& error) {
    m_biometryUnavailableLabel->setToolTip(MVBiometryStatus().localizedBiometryPolicyErrorMessage(error));
    m_biometryUnavailableLabel->show();
}

void OLLoginViewController::clearBiometryError() {
    m_biometryUnavailableLabel->hide();
    m_biometryUnavailableLabel->setToolTip(QString());
}

// Decides what a newly active window should do. It does nothing during a sync, a login or a
// database setup, or on another screen; then it picks up an unlock made elsewhere. The biometric
// settings are read afresh each time, so a change takes effect on the next activation.
void OLLoginViewController::windowDidBecomeMain() {
    if (MVSyncController::sharedController()->syncInProgress() || m_loggingIn ||
        m_windowController->setupNewDatabase() ||
        m_windowController->currentScreen() != EditWindowController::Screen::Unlock)
        return;
    SealbaseManager* manager = m_document->sealbaseManager();
    if (manager->isDatabaseUnlocked() && m_document->loggedInFromSWK()) {
        loginSucceeded();
        return;
    }
    if (!manager->databaseExists())
        return;

    const bool enabled = numberSetting(OLTouchIDEnabledKey);
    const bool autoPrompt = numberSetting(OLTouchIDAutoPromptKey);
    Error error;
    const bool available = MVBiometryStatus().isBiometricAuthAvailable(&error);
    if (!enabled) {
        clearBiometryError();
    } else if (available) {
        clearBiometryError();
        m_biometryLoginButton->show();
        m_biometryLoginButton->setEnabled(true);
    } else if (error.code() != MVBiometryErrorNotAvailable && error.code() != -12) {
        // These two codes are only logged, while other errors go into the label's tooltip. The
        // button is hidden just below in both cases.
        displayBiometryError(error);
    } else {
        qCInfo(lcMainWindow)
            << "Touch ID Login preference is set, but no biometric authentication is available on this device";
    }
    if (!enabled || !available) {
        m_biometryLoginButton->hide();
        m_biometryLoginButton->setEnabled(false);
    }
    QPointer<OLLoginViewController> self(this);
    MainThread::post([self, enabled, available, autoPrompt] {
        if (self)
            self->offerBiometricPrompt(enabled, available, autoPrompt);
    });
}

// Chooses between password field, button and prompt. With biometrics on, available and not yet
// prompted for, an overdue reminder goes to the password field even if automatic prompting is on;
// otherwise automatic prompting opens the prompt, and without it the button gets the focus. In the
// remaining cases the field does.
void OLLoginViewController::offerBiometricPrompt(bool enabled, bool available, bool autoPrompt) {
    if (enabled && !m_alreadyPromptedForTouchID && available) {
        if (m_isReminderDatePassed && m_isReminderDatePassed()) {
            m_loginIsRequestingManualEntry = true;
            m_loginPasswordReminderLabel->show();
        } else if (!autoPrompt) {
            m_biometryLoginButton->setFocus(Qt::OtherFocusReason);
            return;
        } else {
            presentBiometricPrompt();
            return;
        }
    }
    focusOnLoginViewPasswordField();
}

void OLLoginViewController::biometricLoginPrompt() {
    presentBiometricPrompt();
}

void OLLoginViewController::showError(const Error& error) const {
    MVMacAlertController alert(error.localizedDescription(), error.failureReason(), MVMacAlertController::Warning);
    alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
    alert.presentAlert(m_windowController->window());
}

void OLLoginViewController::presentBiometricPrompt() {
    Error error;
    m_keychainItem = MVKeychainItem::create(OLTouchIDKeychainAccountName, tr("Login to Keyloft with Touch ID"), &error);
    if (!m_keychainItem) {
        showError(error);
        return;
    }
    // Set before the lookup starts, so that a window activation while the prompt is up does not
    // offer it again. A failed creation above returns without setting it, leaving the next
    // activation free to try.
    m_alreadyPromptedForTouchID = true;
    if (QWidget* focused = m_windowController->window()->focusWidget())
        focused->clearFocus();
    QPointer<OLLoginViewController> self(this);
    m_keychainItem->lookupPassword([self](int status, SecureBytes password) {
        if (!self)
            return;
        if (status == MVBioAuthStatusSuccess) {
            // Cleared before loginWithPassword, because a password released by biometrics does not
            // show that the user still remembers it.
            self->m_isManualEntry = false;
            self->loginWithPassword(password.toString());
        } else if (status == MVBioAuthStatusUserCancelled) {
            self->focusOnLoginViewPasswordField();
            // Closing the prompt can activate the window again, which would offer the prompt
            // straight back. An activation 200 ms after the cancel still finds the flag set and
            // focuses the password field; one after 1500 ms may prompt again.
            QTimer::singleShot(CancelledPromptResetMs, self, [self] {
                if (self)
                    self->m_alreadyPromptedForTouchID = false;
            });
        } else {
            // The flag stays set here, so window activation offers no further prompt until a login
            // succeeds or a later prompt is cancelled. The button can still start one, as
            // presentBiometricPrompt does not test the flag.
            self->showError(MVKeychainItem::errorMessageForStatus(status));
        }
    });
}
