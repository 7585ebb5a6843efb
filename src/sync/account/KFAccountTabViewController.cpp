#include "KFAccountTabViewController.h"

#include "AccountTabViewWithBackgroundColor.h"
#include "KFAccountTabViewControllerDelegate.h"
#include "KFCreateAccountViewController.h"
#include "KFSignInViewController.h"
#include "KFSuccessViewController.h"
#include "KFWelcomeViewController.h"
#include "Logging.h"

#include <QLayout>
#include <QPropertyAnimation>

#include <algorithm>

KFAccountTabViewController::KFAccountTabViewController(QObject* parent) : QObject(parent) {}

KFAccountTabViewController::~KFAccountTabViewController() {
    if (m_tabs && !m_tabs->parent())
        delete m_tabs;
}

QWidget* KFAccountTabViewController::view() {
    if (m_tabs)
        return m_tabs;
    m_tabs = new AccountTabViewWithBackgroundColor;
    m_tabs->setObjectName(QStringLiteral("accountTabView"));
    m_createAccount = new KFCreateAccountViewController(m_tabs);
    m_createAccount->setTabViewController(this);
    m_signIn = new KFSignInViewController(m_tabs);
    m_signIn->setTabViewController(this);
    m_success = new KFSuccessViewController(m_tabs);
    m_success->setTabViewController(this);
    m_welcome = new KFWelcomeViewController(m_tabs);
    m_welcome->setTabViewController(this);
    m_tabs->addWidget(m_createAccount);
    m_tabs->addWidget(m_signIn);
    m_tabs->addWidget(m_success);
    m_tabs->addWidget(m_welcome);
    for (int index = CreateAccount; index <= Welcome; ++index)
        pane(index)->setShowsSetupNavigationControls(m_showsSetupNavigationControls);
    connect(m_welcome, &KFWelcomeViewController::continuePressed, this, &KFAccountTabViewController::setupWithUsername);
    connect(m_welcome, &KFWelcomeViewController::skipPressed, this, &KFAccountTabViewController::skipButtonPressed);
    return m_tabs;
}

KFAccountViewController* KFAccountTabViewController::pane(int index) const {
    switch (index) {
    case CreateAccount:
        return m_createAccount;
    case SignIn:
        return m_signIn;
    case Success:
        return m_success;
    case Welcome:
        return m_welcome;
    default:
        return nullptr;
    }
}

KFWelcomeViewController* KFAccountTabViewController::welcomeViewController() {
    view();
    return m_welcome;
}

KFSignInViewController* KFAccountTabViewController::signInViewController() {
    view();
    return m_signIn;
}

KFCreateAccountViewController* KFAccountTabViewController::createAccountViewController() {
    view();
    return m_createAccount;
}

KFSuccessViewController* KFAccountTabViewController::successViewController() {
    view();
    return m_success;
}

int KFAccountTabViewController::selectedTabViewItemIndex() const {
    return m_tabs ? m_tabs->currentIndex() : -1;
}

void KFAccountTabViewController::select(Pane index) {
    view();
    KFAccountViewController* shown = pane(index);
    shown->viewWillAppear();
    m_tabs->setCurrentIndex(index);
    m_tabs->updateGeometry();
    resizeWindowToPane();
    shown->viewDidAppear();
    emit selectedPaneChanged(index);
}

void KFAccountTabViewController::resizeWindowToPane() {
    QWidget* window = m_tabs->window();
    if (!allowsWindowResize() || window == m_tabs || !window->isVisible())
        return;
    if (QLayout* layout = window->layout())
        layout->activate();
    const int width = std::max(window->width(), window->minimumSizeHint().width());
    const int height = window->hasHeightForWidth() ? window->heightForWidth(width) : window->sizeHint().height();
    if (QSize(width, height) == window->size())
        return;
    if (m_resizeAnimation)
        m_resizeAnimation->stop();
    auto* animation = new QPropertyAnimation(window, "size", this);
    animation->setDuration(int(windowResizingAnimationDuration() * 1000));
    animation->setStartValue(window->size());
    animation->setEndValue(QSize(width, height));
    m_resizeAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void KFAccountTabViewController::showCreateAccountWithUsername(const QString& email) {
    view();
    if (!email.isNull())
        m_createAccount->setCloudUser(MVKeyloftCloudUser::userWithEmail(email, {}, {}, {}));
    select(CreateAccount);
}

void KFAccountTabViewController::showSignInWithUsername(const QString& email, const Error& error) {
    view();
    if (!email.isNull())
        m_signIn->setCloudUser(MVKeyloftCloudUser::userWithEmail(email, {}, {}, {}));
    if (error)
        m_signIn->setAuthError(error);
    select(SignIn);
}

void KFAccountTabViewController::signInWithCredentials(const KFSignInCredentials& credentials) {
    select(SignIn);
    m_signIn->signInWithCredentials(credentials);
}

void KFAccountTabViewController::showSuccess() {
    select(Success);
}

void KFAccountTabViewController::showSuccessWithNoKFAccountInfo() {
    successViewController()->setKeyloftCloudAccountMissing(true);
    showSuccess();
}

void KFAccountTabViewController::showSuccessWithNewSyncKeyInfo() {
    successViewController()->setShowsNewSyncKeyInfo(true);
    showSuccess();
}

void KFAccountTabViewController::showWelcome() {
    select(Welcome);
}

void KFAccountTabViewController::showWelcomeWithError(const Error& error) {
    showWelcome();
    m_welcome->showError(error);
}

void KFAccountTabViewController::showWelcomeSyncKeyScanning() {
    showWelcome();
    // No camera scan of a sync key on this system yet: say so rather than do nothing.
    qCInfo(lcSync) << "Sync key scanning is not available in this build";
    m_welcome->showError(Error(QStringLiteral("KFErrorDomain"), 1,
                               tr("Scanning a sync key is not available in this version of Keyloft."),
                               tr("Use another address, or choose Set Up Later and set up the sync key afterwards.")));
}

void KFAccountTabViewController::resetWelcomeControls() {
    welcomeViewController()->resetControls();
}

void KFAccountTabViewController::skipButtonPressed() {
    unsigned code = 0;
    switch (selectedTabViewItemIndex()) {
    case Welcome:
        code = 1;
        break;
    case CreateAccount:
    case SignIn:
        code = 2;
        break;
    default:
        break;
    }
    if (m_delegate)
        m_delegate->accountSetupSkipButtonPressed(code);
}

void KFAccountTabViewController::continueButtonPressed() {
    if (m_delegate)
        m_delegate->accountSetupCompletedContinueButtonPressed();
}

void KFAccountTabViewController::createAccountComplete() {
    if (m_willGenerateNewSyncKey)
        showSuccessWithNewSyncKeyInfo();
    else
        showSuccess();
}

std::optional<MVKeyloftCloudUser> KFAccountTabViewController::userFromCreateAccountTab() {
    return createAccountViewController()->cloudUser();
}

void KFAccountTabViewController::setupWithUsername(const QString& email) {
    if (m_delegate)
        m_delegate->accountSetupCollectedUsername(email);
}

void KFAccountTabViewController::setupWithSyncKeyScanResult(const KFSyncKeyScanResult& result) {
    if (m_delegate)
        m_delegate->accountSetupCollectedSyncKeyScanResult(result);
}

void KFAccountTabViewController::cloudAccountCreated(const MVKeyloftCloudUser& user) {
    if (m_delegate)
        m_delegate->accountSetupShouldPersistAccountDetails(user);
}
