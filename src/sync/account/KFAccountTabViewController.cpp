/*
 * Builds the four account panes on first use, switches between them and passes their results to
 * the delegate. Each show method ends up in select, which prepares the pane, makes it current and
 * then announces the change. In the other direction, panes call methods such as skipButtonPressed
 * or cloudAccountCreated, which forward to the delegate if there is one. The delegate is a plain
 * pointer that is not owned, so it must outlive this controller or be reset.
 */
#include "sync/account/KFAccountTabViewController.h"

#include "sync/account/KFAccountTabViewControllerDelegate.h"
#include "sync/account/KFCreateAccountViewController.h"
#include "sync/account/KFSignInViewController.h"
#include "sync/account/KFSuccessViewController.h"
#include "sync/account/KFWelcomeViewController.h"

#include <QPainter>
#include <QTabBar>

KFAccountTabViewController::KFAccountTabViewController(QWidget* parent) : OLResizingTabViewController(parent) {
    setObjectName(QStringLiteral("accountTabView"));
    setDocumentMode(true);
    // The panes are chosen by their own controls: the tabs are neither shown nor reached by Tab.
    tabBar()->hide();
    tabBar()->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::NoFocus);
}

KFAccountTabViewController::~KFAccountTabViewController() = default;

QWidget* KFAccountTabViewController::view() {
    if (m_viewLoaded)
        return this;
    m_viewLoaded = true;
    // The panes are children of this widget, which destroys them; the members only point to them.
    m_createAccount = new KFCreateAccountViewController(this);
    m_signIn = new KFSignInViewController(this);
    m_success = new KFSuccessViewController(this);
    m_welcome = new KFWelcomeViewController(this);
    // The order of the addTab calls must match the Pane enum, because select uses the same number
    // for pane(), widget() and setCurrentIndex(). SignIn is 1, for example, so it has to be added
    // second.
    addTab(m_createAccount, tr("Create Account"));
    addTab(m_signIn, tr("Sign In"));
    addTab(m_success, tr("Success"));
    addTab(m_welcome, tr("Welcome"));
    for (int index = CreateAccount; index <= Welcome; ++index) {
        // The panes report through this back pointer, so it is set before one of them can be
        // shown.
        pane(index)->setTabViewController(this);
        pane(index)->setShowsSetupNavigationControls(m_showsSetupNavigationControls);
    }
    connect(m_welcome, &KFWelcomeViewController::continuePressed, this, &KFAccountTabViewController::setupWithUsername);
    connect(m_welcome, &KFWelcomeViewController::skipPressed, this, &KFAccountTabViewController::skipButtonPressed);
    return this;
}

void KFAccountTabViewController::paintEvent(QPaintEvent* event) {
    OLResizingTabViewController::paintEvent(event);
    // The fill comes after the base class has painted and so covers what it drew on this widget.
    // Child widgets paint later, which keeps the panes on top.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(rect(), palette().color(QPalette::Base));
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
    // select uses the result without a null check, so a new Pane value needs its own case here.
    default:
        return nullptr;
    }
}

KFWelcomeViewController* KFAccountTabViewController::welcomeViewController() {
    // Loading the view first makes the returned pointer valid even when no pane has been selected
    // yet. The three accessors below rely on the same step.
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
    return currentIndex();
}

// Adding the first tab already makes index 0 current, but m_shownIndex stays -1 until a pane is
// chosen here. The first select(CreateAccount) therefore still runs the appear hooks instead of
// returning early.
void KFAccountTabViewController::select(Pane index) {
    view();
    // Selecting the pane on show changes nothing: what the user typed there stays.
    if (index == m_shownIndex)
        return;
    m_shownIndex = index;
    KFAccountViewController* shown = pane(index);
    // The pane fills in its content before its size is measured and before it becomes visible.
    // viewDidAppear has to follow setCurrentIndex, since a pane may set keyboard focus there and a
    // hidden field cannot take it.
    shown->viewWillAppear();
    // The pane's new content decides the window's new height.
    widget(index)->updateGeometry();
    setCurrentIndex(index);
    shown->viewDidAppear();
    emit selectedPaneChanged(index);
}

void KFAccountTabViewController::showCreateAccountWithUsername(const QString& email) {
    view();
    // A null address, as showCreateAccount passes, keeps the earlier user; an empty but non-null
    // one replaces it. The user is set before select because the pane reads it in viewWillAppear.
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
    // Selecting first also builds the panes, so m_signIn is valid on the next line.
    select(SignIn);
    m_signIn->signInWithCredentials(credentials);
}

void KFAccountTabViewController::showSuccess() {
    select(Success);
}

void KFAccountTabViewController::showSuccessWithNoKFAccountInfo() {
    // The flag is set before the pane is selected, so it is in place when viewWillAppear runs.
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
    // This only loads the panes and starts scanning; it does not call select itself.
    welcomeViewController()->presentSyncKeyScanning();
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
    // Both panes send 2, so the delegate cannot tell a skip on CreateAccount from one on SignIn.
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
    // The create-account pane sets this flag before it calls here; set later, it would not affect
    // which success text is chosen.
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

// The create-account pane calls this after registration and before signing in, so the host can
// keep the account even if the sign-in then fails.
void KFAccountTabViewController::cloudAccountCreated(const MVKeyloftCloudUser& user) {
    if (m_delegate)
        m_delegate->accountSetupShouldPersistAccountDetails(user);
}
