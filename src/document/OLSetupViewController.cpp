/*
 * Moves the first-run set-up from page to page and does the work between them. Buttons, the Return
 * key and the account panes end up in nextStep, which picks the following page from m_currentStep,
 * or in finishSteps, which tells the delegate. The password step calls createDatabaseWithPassword,
 * whose work runs on the database manager's queue and comes back to the main thread before the
 * wizard advances. The password, biometric and cloud account helpers hold a pointer to this
 * controller and use its private methods as friends.
 */
#include "document/OLSetupViewController.h"

#include "util/ApplicationDelegate.h"
#include "sync/account/KFAccountTabViewController.h"
#include "platform/MVBioAuth.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/foundation/MainThread.h"
#include "document/OLDocument.h"
#include "util/OLPreferenceKeys.h"
#include "document/OLScreenParts.h"
#include "document/OLSetupBiometricStep.h"
#include "document/OLSetupCloudAccountSteps.h"
#include "document/OLSetupMasterPasswordStep.h"
#include "document/OLSetupView.h"
#include "document/OLSetupViewControllerDelegate.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/foundation/UserDefaults.h"
#include "ui_OLSetupViewController.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QStackedWidget>

namespace {
// The button Return runs on a step of the wizard.
const char* const DefaultButtonProperty = "defaultButton";
} // namespace

OLSetupViewController::OLSetupViewController(OLDocument* document, QObject* parent)
    : QObject(parent), m_document(document), m_passwordStep(std::make_unique<OLSetupMasterPasswordStep>(this)),
      m_biometricStep(std::make_unique<OLSetupBiometricStep>(this)),
      m_cloudAccount(std::make_unique<OLSetupCloudAccountSteps>(this)) {
    // The order matters: buildView creates the stack that the account panes are placed in and
    // attaches the password step's controls, which the last line of this constructor uses.
    buildView();
    // This emits stepChanged before a caller can have connected to it, so the starting step has to
    // be read from currentStep.
    showWelcomeStep();
    m_configuration = QVariantMap();
    m_passwordStep->warningsTextView()->clear();
}

OLSetupViewController::~OLSetupViewController() {
    // The account panes live in the view, which may outlive this controller in the window.
    if (m_accountTabViewController)
        m_accountTabViewController->setDelegate(nullptr);
}

void OLSetupViewController::buildView() {
    m_view.reset(new OLSetupView);
    // The steps are centred between stretches, not by alignment, so that their wrapped texts
    // are measured at the width they get.
    Ui::OLSetupViewController ui;
    ui.setupUi(m_view);
    m_stackView = ui.stackView;
    // A key press that the focused child ignores travels up through its parents, so the stack is
    // where Return can be caught for a whole page.
    m_stackView->installEventFilter(this);
    for (QLabel* heading : {ui.passwordHeading, ui.touchIDHeading, ui.statisticsHeading, ui.pwnedHeading})
        OLScreenParts::makeHeading(heading);

    m_masterPasswordView = ui.masterPasswordView;
    m_passwordStep->attach(ui);

    m_enableTouchIDView = ui.enableTouchIDView;
    m_enableTouchIDLoginButton = ui.enableTouchIDLoginButton;
    m_disableTouchIDLoginButton = ui.disableTouchIDLoginButton;
    m_enableStatisticsView = ui.enableStatisticsView;
    m_enableStatisticsSwitch = ui.enableStatisticsSwitch;
    m_enableStatisticsButton = ui.enableStatisticsButton;
    m_enablePwnedView = ui.enablePwnedView;
    m_enablePasswordReviewButton = ui.enablePasswordReviewButton;
    m_disablePasswordReviewButton = ui.disablePasswordReviewButton;
    // Return on a choice step runs its default button: the primary one, or the secondary one
    // when the primary control is a switch.
    for (QPushButton* button : {m_enableTouchIDLoginButton, m_enableStatisticsButton, m_enablePasswordReviewButton})
        button->parentWidget()->setProperty(DefaultButtonProperty, QVariant::fromValue<QObject*>(button));

    connect(m_enableTouchIDLoginButton, &QPushButton::clicked, this, [this] { enableTouchIDLogin(); });
    connect(m_disableTouchIDLoginButton, &QPushButton::clicked, this, [this] { disableTouchIDLogin(); });
    connect(m_enableStatisticsButton, &QPushButton::clicked, this, [this] { enableStatistics(); });
    connect(m_enablePasswordReviewButton, &QPushButton::clicked, this, [this] { enablePasswordReview(); });
    connect(m_disablePasswordReviewButton, &QPushButton::clicked, this, [this] { disablePasswordReview(); });
}

bool OLSetupViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_stackView && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool onward = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        QWidget* step = m_stackView->currentWidget();
        // A page without the property gives a null button and the key is passed on. The password
        // fields handle Return through their own returnPressed connections.
        auto* button =
            step ? qobject_cast<QPushButton*>(step->property(DefaultButtonProperty).value<QObject*>()) : nullptr;
        // Enter on the numeric keypad carries KeypadModifier, so that bit is masked out before
        // testing for modifiers: plain Return and keypad Enter pass, Ctrl+Return does not.
        if (onward && !(key->modifiers() & ~Qt::KeypadModifier) && button && button->isVisible() &&
            button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Welcome and CloudAccount share the account panes' view. The result is null for Finished, which
// has no page, and for those two once the panes are gone.
QWidget* OLSetupViewController::stepView(Step step) const {
    switch (step) {
    case MasterPassword:
        return m_masterPasswordView;
    case BiometricUnlock:
        return m_enableTouchIDView;
    case Statistics:
        return m_enableStatisticsView;
    case PasswordReview:
        return m_enablePwnedView;
    case Welcome:
    case CloudAccount:
        return m_accountTabViewController ? m_accountTabViewController->view() : nullptr;
    case Finished:
        break;
    }
    return nullptr;
}

// The step number and the page change before stepChanged is emitted, so a listener sees both
// already updated. A view is added to the stack only if it is not there yet, and a null
// firstResponder leaves the focus alone.
void OLSetupViewController::showStep(Step step, QWidget* view, QWidget* firstResponder) {
    m_currentStep = step;
    if (m_stackView->indexOf(view) < 0)
        m_stackView->addWidget(view);
    m_stackView->setCurrentWidget(view);
    if (firstResponder)
        firstResponder->setFocus(Qt::OtherFocusReason);
    emit stepChanged(step);
}

void OLSetupViewController::showWelcomeStep() {
    // The account panes are a page of the steps' stack from the start, which owns them.
    if (m_accountTabViewController) {
        // deleteLater acts only when control returns to the event loop; dropping the delegate now
        // keeps the old panes from reporting to this controller in the meantime.
        m_accountTabViewController->setDelegate(nullptr);
        m_accountTabViewController->deleteLater();
    }
    m_accountTabViewController = new KFAccountTabViewController(m_stackView);
    m_accountTabViewController->setDelegate(this);
    m_accountTabViewController->setShowsSetupNavigationControls(true);
    m_accountTabViewController->setAccountSetupWillGenerateNewSyncKey(true);
    m_accountTabViewController->showWelcome();
    showStep(Welcome, m_accountTabViewController->view(), nullptr);
}

void OLSetupViewController::showMasterPasswordStep() {
    showStep(MasterPassword, m_masterPasswordView, m_passwordStep->passwordField());
}

// Statistics comes directly after the password when biometric unlock is unavailable. The test on
// m_currentStep limits the switch change to that case; when the biometric step comes first,
// nextStep makes the same change on leaving it.
void OLSetupViewController::showStepAfterPassword() {
    if (MVBioAuthConfiguration::sharedConfiguration().isBiometricAuthAvailable())
        showStep(BiometricUnlock, m_enableTouchIDView, m_enableTouchIDLoginButton);
    else
        showStep(Statistics, m_enableStatisticsView, m_enableStatisticsSwitch);
    if (m_currentStep == Statistics && ApplicationDelegate::shared() &&
        ApplicationDelegate::shared()->buildVariant() == 2)
        m_enableStatisticsSwitch->setChecked(false);
}

// Advances from the current step, not simply to the next number. Without biometrics the path is 0,
// 1, 3, 4, 5: Welcome, MasterPassword, Statistics, PasswordReview, Finished. With biometrics, 2
// comes between 1 and 3.
void OLSetupViewController::nextStep() {
    switch (m_currentStep) {
    case Welcome:
        showMasterPasswordStep();
        break;
    case MasterPassword:
        showStepAfterPassword();
        break;
    case BiometricUnlock:
        showStep(Statistics, m_enableStatisticsView, m_enableStatisticsSwitch);
        if (ApplicationDelegate::shared() && ApplicationDelegate::shared()->buildVariant() == 2)
            m_enableStatisticsSwitch->setChecked(false);
        break;
    case Statistics:
        showStep(PasswordReview, m_enablePwnedView, m_enablePasswordReviewButton);
        break;
    case PasswordReview:
    case Finished:
        finishSteps();
        break;
    case CloudAccount:
        // From the account step the password page is needed only while there is no database; once
        // one exists, asking again would start a second creation.
        if (!m_hasDatabaseBeenCreated)
            showMasterPasswordStep();
        else
            showStepAfterPassword();
        break;
    default:
        break;
    }
}

// Does not use showStep, since Finished has no page: the last page stays visible until the
// delegate reacts. Calling nextStep again on Finished notifies the delegate again.
void OLSetupViewController::finishSteps() {
    m_currentStep = Finished;
    emit stepChanged(Finished);
    if (m_delegate)
        m_delegate->setupViewControllerDidFinish(this, m_configuration);
}

// Both breach check choices come through here. On the PasswordReview step, nextStep goes to
// finishSteps, so this ends the set-up.
void OLSetupViewController::showSyncSetup() {
    nextStep();
}

void OLSetupViewController::skipSyncSetup() {
    finishSteps();
}

// Master password.

void OLSetupViewController::setPassword() {
    m_passwordStep->setPassword();
}

void OLSetupViewController::togglePasswordMasking(bool masked) {
    m_passwordStep->togglePasswordMasking(masked);
}

void OLSetupViewController::controlTextDidChange() {
    m_passwordStep->controlTextDidChange();
}

// Runs on the main thread as the end of setPassword. A failure leaves the wizard on the password
// step and only emits the signal.
void OLSetupViewController::passwordStepDidCreateDatabase(bool created) {
    if (!created) {
        emit databaseCreationFinished(false);
        return;
    }
    if (m_initializeCloudAfterCreatingDatabase) {
        // The collected account can be stored only now that a database exists. It is persisted
        // before the account id is cached and the cloud service is initialized.
        m_cloudAccount->persistCloudUser();
        MVSession::sharedSession().sessionClient().cacheAccountId();
        OLDocument* document = m_document;
        // The completion captures the document and not this controller, so it does not depend on
        // the set-up still being there when it runs.
        document->initializeKeyloftCloudServiceWithCompletion([document] {
            MVSession::sharedSession().endSession();
            document->startEndSessionPolling();
        });
        m_initializeCloudAfterCreatingDatabase = false;
    }
    // Advances before the signal, so a listener to databaseCreationFinished(true) finds
    // currentStep already on the following step.
    nextStep();
    emit databaseCreationFinished(true);
}

// Returns at once; the result comes through completion on the main thread. If the controller is
// destroyed before then, completion is never called, so nothing that must happen in every case may
// depend on it.
void OLSetupViewController::createDatabaseWithPassword(QString password, bool deferInstallingSampleData,
                                                       std::function<void(bool created)> completion) {
    // Set before the job is queued, so that the choice is in place when the creation runs.
    m_document->setDefersInstallingInitialDataOnDbCreation(deferInstallingSampleData);
    SealbaseManager* manager = m_document->sealbaseManager();
    QPointer<OLSetupViewController> self(this);
    manager->inQueueAsync([self, password, completion](SealbaseManager* queued) mutable {
        // A failure is reported by the manager to the document (the fatal-error path).
        const bool created = queued->createKeyloftDatabaseWithPassword(password);
        wipeString(password);
        if (created) {
            // The session is opened on the manager's queue before the result is posted, so the
            // main thread part below starts with that call already made.
            MVSessionManager::openForSharedSession(queued);
        }
        // The steps' widgets and this controller's state belong to the main thread. The guarded
        // pointer is tested there too, not on the queue.
        MainThread::post([self, created, completion] {
            if (!self)
                return;
            // Unlocking the application and starting the sync services come before completion,
            // because completion moves the wizard on and may start the cloud service.
            if (created) {
                self->m_hasDatabaseBeenCreated = true;
                if (ApplicationDelegate* app = ApplicationDelegate::shared())
                    app->setIsLocked(false);
                self->m_document->initializeSyncServices();
            }
            completion(created);
        });
    });
}

// Biometric unlock.

void OLSetupViewController::presentError(const Error& error) const {
    MVMacAlertController alert(error.localizedDescription(), error.failureReason(), MVMacAlertController::Warning);
    alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
    // The alert is attached to the window the view currently sits in, or has no parent if the view
    // no longer exists.
    alert.presentAlert(m_view ? m_view->window() : nullptr);
}

void OLSetupViewController::enableTouchIDLogin() {
    m_biometricStep->enable();
}

void OLSetupViewController::disableTouchIDLogin() {
    m_biometricStep->disable();
}

// Statistics and the breach check.

void OLSetupViewController::enableStatistics() {
    if (!m_enableStatisticsSwitch->isChecked())
        UserDefaults::standard().setBool(OLAnonymousStatisticsPreference, false);
    else if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->enableStatistics();
    else
        UserDefaults::standard().setBool(OLAnonymousStatisticsPreference, true);
    nextStep();
}

// Moves on without writing the preference, unlike continuing with the switch off, which stores
// false.
void OLSetupViewController::disableStatistics() {
    nextStep();
}

void OLSetupViewController::enablePasswordReview() {
    // Stored before moving on, because the next call can finish the set-up and notify the
    // delegate, which should find the choice already saved.
    UserDefaults::standard().setBool(OLPreferenceEnablePwnedDetection, true);
    showSyncSetup();
}

void OLSetupViewController::disablePasswordReview() {
    UserDefaults::standard().setBool(OLPreferenceEnablePwnedDetection, false);
    showSyncSetup();
}

// The cloud account panes.

void OLSetupViewController::accountSetupSkipButtonPressed(unsigned code) {
    // Recorded before the step changes, so that code reacting to stepChanged can already read the
    // new skip code.
    setLastSkipCode(code);
    nextStep();
}

// Completing the account advances just as skipping does, with the fixed code 3. lastSkipCode
// therefore changes on this route too, not only after a skip.
void OLSetupViewController::accountSetupCompletedContinueButtonPressed() {
    setLastSkipCode(3);
    nextStep();
}

void OLSetupViewController::accountSetupCollectedUsername(const QString& email) {
    m_cloudAccount->collectedUsername(email);
}

KFAccountExistsWindowController* OLSetupViewController::accountExistsWindowController() const {
    return m_cloudAccount->accountExistsWindowController();
}

// Only holds the account in memory: this can be reported before a database exists, and
// passwordStepDidCreateDatabase asks for it to be persisted later.
void OLSetupViewController::accountSetupShouldPersistAccountDetails(const MVKeyloftCloudUser& user) {
    m_cloudAccount->setCloudUserToPersist(user);
}

std::optional<MVKeyloftCloudUser> OLSetupViewController::cloudUserToPersist() const {
    return m_cloudAccount->cloudUserToPersist();
}

void OLSetupViewController::accountSetupCollectedSyncKeyScanResult(const KFSyncKeyScanResult& result) {
    m_cloudAccount->collectedSyncKeyScanResult(result);
}

QString OLSetupViewController::abortLocationName() {
    return OLSetupCloudAccountSteps::abortLocationName();
}

unsigned OLSetupViewController::lastSkipCode() {
    return OLSetupCloudAccountSteps::lastSkipCode();
}

// The code is set through a static function, so it belongs to no single set-up and can be read
// without a controller instance.
void OLSetupViewController::setLastSkipCode(unsigned code) {
    OLSetupCloudAccountSteps::setLastSkipCode(code);
}
