/*
 * Ties the database package, the shared database and sync managers, and the main window to one
 * document, and passes most work on to helper objects it owns. The constructor builds the helpers
 * and installs them as delegates of the shared managers; the destructor withdraws them, because
 * those managers hold plain pointers to them. Opening a package points the database manager at the
 * file inside it. Closing the main window starts the lock sequence, which uses drainData to let go
 * of what the document holds.
 */
#include "document/OLDocument.h"

#include "mainwindow/EditWindowController.h"
#include "document/EditWindowDocumentLink.h"
#include "document/EditWindowSelectionTarget.h"
#include "sync/MVSyncController.h"
#include "document/MVSyncSheetController.h"
#include "platform/foundation/NotificationCenter.h"
#include "document/OLDocumentController.h"
#include "document/OLDocumentMainWindow.h"
#include "document/OLDocumentLockSequence.h"
#include "document/OLDocumentPackage.h"
#include "document/OLDocumentSyncAccounts.h"
#include "document/OLDocumentSyncCoordinator.h"
#include "document/OLDocumentUnlockScreens.h"
#include "document/OLDocumentWindowRegistry.h"
#include "quickaccess/OLHotKeyPanelController.h"
#include "document/OLLoginNotifications.h"
#include "document/OLMaintenanceSheets.h"
#include "document/OLPostLoginStartup.h"
#include "platform/foundation/UserDefaults.h"
#include "util/WindowPlacement.h"

#include "attachments/OLAttachmentExporter.h"
#include "attachments/OLAttachmentPrivateCopy.h"
#include "document/OLAuthorizationChallenge.h"

#include <QEvent>
#include <QMainWindow>

OLDocument::OLDocument(QObject* parent) : QObject(parent) {
    m_windows = std::make_unique<OLDocumentWindowRegistry>(this);
    m_startup = std::make_unique<OLPostLoginStartup>(this);
    m_lists = std::make_unique<OLDocumentLists>(this);
    m_settings = std::make_unique<OLDocumentSettings>(this);
    m_unlockScreens = std::make_unique<OLDocumentUnlockScreens>(this);
    m_hasSetupWindow = false;
    m_sealbaseManager = SealbaseManager::sharedManager();
    // The manager gets a plain pointer that it does not own, so the unlock screens must be made
    // before this line and withdrawn in the destructor.
    m_sealbaseManager->setDelegate(m_unlockScreens.get());
    // The count goes into the key derivation, so a database made with another count would not open
    // with the right password.
    m_sealbaseManager->setKdfIterations(KdfIterations);
    m_sealbaseManager->setUseHMACPageProtection(true);
    // The newest version of the database seen here, to tell when an older copy is opened.
    m_sealbaseManager->setVersionRecord(&UserDefaults::standard());

    m_name = QStringLiteral("keyloft.orlith");

    m_syncController = MVSyncController::sharedController();
    m_sync = std::make_unique<OLDocumentSyncCoordinator>(this);
    m_accounts = std::make_unique<OLDocumentSyncAccounts>(this);
    m_syncController->setDelegate(m_sync.get());
    m_syncController->setSealbaseManager(m_sealbaseManager);
    m_accounts->installFileServiceUnlinkers();

    m_hotKeyPanelController = std::make_unique<OLHotKeyPanelController>();
    m_hotKeyPanelController->setDelegate(m_unlockScreens.get());

    // Attachments leave the database only after the master password is proven again; copies
    // handed to other applications by an earlier run that did not end cleanly go now.
    OLAttachmentExporter::setChallenge(
        [](QWidget* window, const QString& prompt, OLAttachmentExporter::Completion completion) {
            OLAuthorizationChallenge::authorizationChallengeFromWindow(window, prompt, std::move(completion));
        });
    OLAttachmentPrivateCopy::removeAll();

    // After the unlock's prompts: when none was shown, the helper agent's getting-started window
    // once (not in the store build).
    NotificationCenter::defaultCenter().addObserver(
        EWCPostLoginCompleteNotificationName, nullptr, this, [this](const Notification& notification) {
            // A missing "promptShown" entry converts to false and so counts as no prompt shown.
            m_startup->windowControllerPostLoginPromptsComplete(
                notification.userInfo.value(QStringLiteral("promptShown")).toBool());
        });
}

OLDocument::~OLDocument() {
    // The observer's callback captures this document, so it has to be removed before the members
    // it uses are destroyed.
    NotificationCenter::defaultCenter().removeObserversFor(this);
    OLAttachmentExporter::setChallenge({});
    if (m_sealbaseManager) {
        // Another object may have become the delegate in the meantime; only our own pointer is
        // cleared. The close follows, so that it reports nothing to screens about to be destroyed.
        if (m_sealbaseManager->delegate() == m_unlockScreens.get())
            m_sealbaseManager->setDelegate(nullptr);
        m_sealbaseManager->reallyCloseDatabase();
    }
    if (m_syncController && m_syncController->delegate() == m_sync.get())
        m_syncController->setDelegate(nullptr);
}

void OLDocument::setName(const QString& name) {
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

bool OLDocument::readFromURL(const QUrl& url, const QString& type, Error* error) {
    QString documentName;
    // Nothing in the document changes until the package has been read, so a failure leaves the
    // former URL, type and name.
    if (!OLDocumentPackage::read(url.toLocalFile(), &documentName, error))
        return false;
    setFileURL(url);
    setFileType(type);
    setName(documentName);
    m_sealbaseManager = SealbaseManager::sharedManager();
    // databaseFilePath is derived from the file URL, so this must come after setFileURL.
    m_sealbaseManager->setDatabaseUrl(QUrl::fromLocalFile(databaseFilePath()));
    return true;
}

bool OLDocument::saveToURL(const QUrl& url, const QString& type, Error* error) {
    // The path is left empty when there is no database file yet, and the package is written all
    // the same.
    const QString databasePath = m_sealbaseManager->databaseExists() ? m_sealbaseManager->databasePath() : QString();
    if (!OLDocumentPackage::write(url.toLocalFile(), m_name, databasePath, error))
        return false;
    setFileURL(url);
    setFileType(type);
    return true;
}

QString OLDocument::orlithContainerDirectory() const {
    OLDocumentController* controller = OLDocumentController::sharedDocumentController();
    return controller ? controller->documentsDirectory() : QString();
}

void OLDocument::makeWindowControllers() {
    // Only the first call makes a window. The helper is a temporary, so whatever has to last is
    // stored in the document, which it reaches as a friend.
    if (!m_editWindowController)
        OLDocumentMainWindow(this).makeWindow();
}

bool OLDocument::eventFilter(QObject* watched, QEvent* event) {
    // The loaded test comes first, so window() is not asked of a controller whose window has not
    // been loaded.
    if (event->type() == QEvent::Close && m_editWindowController && m_editWindowController->isWindowLoaded() &&
        watched == m_editWindowController->window())
        lockAndClose();
    // The base filter returns false, so the close event still reaches the window after the lock
    // was started.
    return QObject::eventFilter(watched, event);
}

void OLDocument::windowControllerDidLoadNib(WindowController* controller) {
    // Other controllers are ignored. The member must already be set when the main window loads, or
    // its wiring is skipped.
    if (controller == m_editWindowController.get())
        OLDocumentMainWindow(this).wireLoadedWindow();
}

void OLDocument::syncControllerDidStartOperation(MVSyncController* controller, int operation,
                                                 std::function<void()> completion) {
    m_sync->syncControllerDidStartOperation(controller, operation, std::move(completion));
}

OLMaintenanceSheets* OLDocument::maintenanceSheets() {
    if (!m_maintenanceSheets)
        m_maintenanceSheets = std::make_unique<OLMaintenanceSheets>(this);
    return m_maintenanceSheets.get();
}

// Null until makeWindowControllers has run; callers must allow for a sheet or alert without a
// parent.
QWidget* OLDocument::windowForSheet() const {
    return m_editWindowController ? m_editWindowController->window() : nullptr;
}

OLDocumentLockSequence* OLDocument::lock() const {
    // Made on first use, even from const getters such as lockSession, hence the mutable member.
    // The sequence works on the document itself and needs it non-const.
    if (!m_lock)
        m_lock = std::make_unique<OLDocumentLockSequence>(const_cast<OLDocument*>(this));
    return m_lock.get();
}

void OLDocument::setLockSequence(std::function<void(LockCompletion)> sequence) {
    lock()->setApplicationSequence(std::move(sequence));
}

void OLDocument::drainData() {
    // Attachment copies handed to other applications go together with the lists, so a lock leaves
    // neither behind in the document's keeping.
    OLAttachmentPrivateCopy::removeAll();
    m_lists->clear();
    m_hasSetupWindow = false;
}

void OLDocument::initializeKeyloftCloudServiceWithCompletion(std::function<void()> completion) {
    m_accounts->initializeKeyloftCloudServiceWithCompletion(std::move(completion));
}

void OLDocument::setSignInURLOpener(URLOpener* opener) {
    // The opener is static: it applies to the whole process, not just to this document.
    OLDocumentSyncAccounts::setSignInURLOpener(opener);
}

void OLDocument::unlinkCloudServiceWithCompletion(std::function<void(const QString& rowName)> completion) {
    m_accounts->unlinkCloudServiceWithCompletion(std::move(completion));
}

QRect OLDocument::centredFrame(const QRect& main, const QSize& window, bool constrainHeightToMainWindow,
                               const QRect& visibleFrame) {
    // Only the window's size counts, so it is passed as a rectangle at the origin. The last two
    // arguments change places here: the visible frame goes before the height flag.
    return WindowPlacement::centredFrame(main, QRect(QPoint(), window), visibleFrame, constrainHeightToMainWindow);
}
