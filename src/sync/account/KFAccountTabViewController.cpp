#include "KFAccountTabViewController.h"

#include "KFAccountTabViewControllerDelegate.h"
#include "KFWelcomeViewController.h"
#include "Logging.h"

#include <QLabel>
#include <QStackedWidget>

namespace {
QLabel* paneLabel(const QString& objectName, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
} // namespace

KFAccountTabViewController::KFAccountTabViewController(QObject* parent) : QObject(parent) {}

KFAccountTabViewController::~KFAccountTabViewController() {
    if (m_tabs && !m_tabs->parent())
        delete m_tabs;
}

QWidget* KFAccountTabViewController::view() {
    if (m_tabs)
        return m_tabs;
    m_tabs = new QStackedWidget;
    m_tabs->setObjectName(QStringLiteral("accountTabView"));
    m_createAccountLabel = paneLabel(QStringLiteral("createAccountPane"), QString(), m_tabs);
    m_tabs->addWidget(m_createAccountLabel);
    m_tabs->addWidget(paneLabel(QStringLiteral("signInPane"), tr("Sign in to Keyloft Cloud"), m_tabs));
    m_tabs->addWidget(paneLabel(QStringLiteral("successPane"), tr("Your Keyloft Cloud account is ready."), m_tabs));
    m_welcome = new KFWelcomeViewController(m_tabs);
    m_welcome->setShowsSetupNavigationControls(m_showsSetupNavigationControls);
    m_tabs->addWidget(m_welcome);
    connect(m_welcome, &KFWelcomeViewController::continuePressed, this, &KFAccountTabViewController::setupWithUsername);
    connect(m_welcome, &KFWelcomeViewController::skipPressed, this, [this] { skipButtonPressed(1); });
    return m_tabs;
}

KFWelcomeViewController* KFAccountTabViewController::welcomeViewController() {
    view();
    return m_welcome;
}

int KFAccountTabViewController::selectedTabViewItemIndex() const {
    return m_tabs ? m_tabs->currentIndex() : -1;
}

void KFAccountTabViewController::setShowsSetupNavigationControls(bool on) {
    m_showsSetupNavigationControls = on;
    if (m_welcome)
        m_welcome->setShowsSetupNavigationControls(on);
}

void KFAccountTabViewController::select(Pane pane) {
    view();
    m_tabs->setCurrentIndex(pane);
}

void KFAccountTabViewController::showWelcome() {
    select(Welcome);
    m_welcome->viewWillAppear();
}

void KFAccountTabViewController::showWelcomeWithError(const Error& error) {
    select(Welcome);
    m_welcome->showError(error);
}

void KFAccountTabViewController::resetWelcomeControls() {
    welcomeViewController()->resetControls();
}

void KFAccountTabViewController::showWelcomeSyncKeyScanning() {
    select(Welcome);
    qCInfo(lcSync) << "Sync key scanning is not available in this build";
}

void KFAccountTabViewController::showCreateAccountWithUsername(const QString& email) {
    select(CreateAccount);
    m_createAccountLabel->setText(tr("Create a Keyloft Cloud account for %1").arg(email));
}

void KFAccountTabViewController::showSuccess() {
    select(Success);
}

void KFAccountTabViewController::skipButtonPressed(unsigned code) {
    if (m_delegate)
        m_delegate->accountSetupSkipButtonPressed(code);
}

void KFAccountTabViewController::setupWithUsername(const QString& email) {
    if (m_delegate)
        m_delegate->accountSetupCollectedUsername(email);
}
