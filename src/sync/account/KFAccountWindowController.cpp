/*
 * Hosts the account panes in a window of their own and acts as their delegate. Loading the window
 * creates the tab controller and puts it in place of the form's placeholder; the public methods
 * then reach the panes through accountTabViewController(). When a pane registers an account, the
 * details come back here to be saved.
 */
#include "sync/account/KFAccountWindowController.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/datamodel/DMEntry.h"
#include "sync/account/KFAccountTabViewController.h"
#include "sync/account/KFAccountWindow.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/sealbase/SealbaseManager.h"
#include "ui_KFAccountWindowController.h"

KFAccountWindowController::KFAccountWindowController(QObject* parent)
    : WindowController(QStringLiteral("KFAccountWindowController"), parent),
      m_ui(std::make_unique<Ui::KFAccountWindowController>()) {}

KFAccountWindowController::~KFAccountWindowController() = default;

std::unique_ptr<QWidget> KFAccountWindowController::loadWindow() {
    auto window = std::make_unique<KFAccountWindow>();
    m_ui->setupUi(window.get());
    // The window is handed over as a unique_ptr, so closing must only hide it; deleting itself
    // would leave the owner with a dangling pointer.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(window.get(), &KFAccountWindow::cancelOperation, window.get(), &QWidget::close);
    return window;
}

void KFAccountWindowController::windowDidLoad() {
    m_accountTabViewController = new KFAccountTabViewController;
    m_accountTabViewController->setPresentedIndependently(true);
    m_accountTabViewController->setDelegate(this);
    QWidget* panes = m_accountTabViewController->view();
    // The layout gives the parentless panes widget its parent. The placeholder is only taken out
    // of the layout, so it is deleted by hand and the form's pointer moved to its replacement.
    m_ui->layout->replaceWidget(m_ui->contentView, panes);
    delete m_ui->contentView;
    m_ui->contentView = panes;
}

KFAccountTabViewController* KFAccountWindowController::accountTabViewController() {
    // Called for its effect: windowDidLoad sets the member returned below.
    window();
    return m_accountTabViewController;
}

void KFAccountWindowController::showWelcomeView() {
    accountTabViewController()->showWelcome();
}

void KFAccountWindowController::showSignInView() {
    QString username;
    SealbaseManager* manager = SealbaseManager::sharedManager();
    if (manager && manager->isDatabaseUnlocked()) {
        if (const std::shared_ptr<MVSessionManager> session =
                MVSession::sharedSession().sessionClient().sessionManager())
            username = session->getSyncUsername();
    }
    // An empty name becomes a null one, because showSignInWithUsername would take an empty
    // non-null string as a new user and overwrite the earlier one.
    accountTabViewController()->showSignInWithUsername(username.isEmpty() ? QString() : username, {});
}

void KFAccountWindowController::signInWithCredentials(const KFSignInCredentials& credentials) {
    accountTabViewController()->signInWithCredentials(credentials);
}

void KFAccountWindowController::accountSetupShouldPersistAccountDetails(const MVKeyloftCloudUser& user) {
    // The pane starts its sign-in right after this call, so an exception escaping from save()
    // would stop that step. A failure is logged instead, and no sync notification is posted.
    try {
        DMEntry::entryWithCloudUser(user.email, user.password, user.hostname)->save();
    } catch (const std::exception& error) {
        qCWarning(lcSync).noquote() << QStringLiteral("The new Keyloft Cloud account could not be kept as an entry: %1")
                                           .arg(QString::fromUtf8(error.what()));
        return;
    }
    NotificationCenter::defaultCenter().post(MVBackgroundSyncNotification);
}
