// The document's window controllers and the placement of its auxiliary windows.
#include "document/OLDocumentWindowRegistry.h"

#include "quickaccess/MVOGettingStartedWindowController.h"
#include "quickaccess/MVPasswordGeneratorPanelController.h"
#include "synckey/OLBackupSyncKeyWindowController.h"
#include "document/OLDocument.h"
#include "synckey/OLOnBoardAnotherDeviceWindowController.h"
#include "synckey/OLOnBoardThisDeviceWindowController.h"
#include "quickaccess/OLRearviewWindowController.h"
#include "info/OLReleaseNotesWindowController.h"
#include "document/OLSheetController.h"
#include "sync/OLSyncDebugLogWindowController.h"
#include "sync/OLSyncInfoWindowController.h"
#include "preferences/PreferenceController.h"
#include "preferences/OLSyncPreferenceViewController.h"
#include "document/OLDocumentSyncAccounts.h"
#include "document/OLMaintenanceSheets.h"
#include "mainwindow/EditWindowController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/ui/MVSessionWaiter.h"
#include "quickaccess/OLHotKeyPanelController.h"
#include "util/ApplicationDelegate.h"
#include "util/WindowPlacement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Makes the document's auxiliary windows on first request, keeps them, and closes them. Each
// accessor fills its slot through lazyController, and closeAndForget empties it, so the next
// request builds a new window. The list of window controllers holds plain pointers beside the
// owning slots, so a controller must leave the list before its slot is reset. The remaining
// methods centre windows, stack sheets and run the windows' commands. The main window, the
// quick-access panel and the maintenance sheets belong to the document and are reached through it.
OLDocumentWindowRegistry::OLDocumentWindowRegistry(OLDocument* document) : m_document(document) {}

// Defined where the controllers' types are complete, as deleting them through unique_ptr requires.
OLDocumentWindowRegistry::~OLDocumentWindowRegistry() = default;

// Null and repeated controllers are ignored, so each is listed once. The list does not take
// ownership.
void OLDocumentWindowRegistry::addWindowController(WindowController* controller) {
    if (!controller || m_windowControllers.contains(controller))
        return;
    m_windowControllers.append(controller);
    controller->setDocument(m_document);
}

void OLDocumentWindowRegistry::removeWindowController(WindowController* controller) {
    m_windowControllers.removeAll(controller);
    // A controller that has since been given to another document keeps that one.
    if (controller && controller->document() == m_document)
        controller->setDocument(nullptr);
}

// Returns the same pointer until closeAndForget empties the slot. The slot owns the controller, so
// callers must not keep the pointer beyond that. With addToDocument false, the controller is
// neither listed nor given the document.
template <class T> T* OLDocumentWindowRegistry::lazyController(std::unique_ptr<T>& slot, bool addToDocument) {
    if (!slot) {
        slot = std::make_unique<T>();
        if (addToDocument)
            addWindowController(slot.get());
    }
    return slot.get();
}

template <class T> void OLDocumentWindowRegistry::closeAndForget(std::unique_ptr<T>& slot) {
    if (!slot)
        return;
    // The controller must be alive for both the close and the removal, which reads its document. A
    // reset without the removal would leave a dangling pointer in the list that showWindows walks.
    slot->close();
    removeWindowController(slot.get());
    slot.reset();
}

MVPasswordGeneratorPanelController* OLDocumentWindowRegistry::passwordGeneratorController() {
    return lazyController(m_passwordGeneratorController);
}

OLRearviewWindowController* OLDocumentWindowRegistry::rearviewWindowController() {
    return lazyController(m_rearviewWindowController);
}

MVOGettingStartedWindowController* OLDocumentWindowRegistry::gettingStartedWindowController() {
    return lazyController(m_gettingStartedWindowController);
}

OLReleaseNotesWindowController* OLDocumentWindowRegistry::releaseNotesWindowController() {
    return lazyController(m_releaseNotesWindowController);
}

OLOnBoardThisDeviceWindowController* OLDocumentWindowRegistry::onBoardThisDeviceWC() {
    return lazyController(m_onBoardThisDeviceWC);
}

OLOnBoardAnotherDeviceWindowController* OLDocumentWindowRegistry::onBoardWindowController() {
    return lazyController(m_onBoardWindowController);
}

OLBackupSyncKeyWindowController* OLDocumentWindowRegistry::backupSyncKeyWC() {
    return lazyController(m_backupSyncKeyWC);
}

OLSyncInfoWindowController* OLDocumentWindowRegistry::syncInfoWC() {
    return lazyController(m_syncInfoWC);
}

OLSyncDebugLogWindowController* OLDocumentWindowRegistry::syncDebugLogWC() {
    return lazyController(m_syncDebugLogWC);
}

PreferenceController* OLDocumentWindowRegistry::preferenceController() {
    // Noted before lazyController fills the slot, so the hooks are installed only when the
    // controller is new.
    const bool made = m_preferenceController == nullptr;
    PreferenceController* controller = lazyController(m_preferenceController);
    if (made)
        installSyncPaneHooks(controller);
    return controller;
}

void OLDocumentWindowRegistry::installSyncPaneHooks(PreferenceController* controller) {
    if (OLSyncPreferenceViewController* pane = controller->syncPane()) {
        // The lambdas copy the document's pointer and not this registry's, so they need the
        // document alive, not the registry. The application object is looked up at each call, and
        // without it the command does nothing.
        OLSyncPaneHooks hooks;
        hooks.startSync = [document = m_document] { document->startSync(); };
        hooks.unlinkCloudService = [document = m_document] { document->unlinkCloudService(); };
        hooks.setupSyncKey = [] {
            if (ApplicationDelegate* app = ApplicationDelegate::shared())
                app->setupSyncKeyAndSync(false);
        };
        hooks.signIn = [] {
            if (ApplicationDelegate* app = ApplicationDelegate::shared())
                app->showKeyloftCloudSignInWindow();
        };
        hooks.keyloftCloudAccountName = [document = m_document] { return document->keyloftCloudAccountName(); };
        hooks.cloudAuthorized = [] { return MVSession::sharedSession().sessionClient().isAuthorized(); };
        hooks.fileServiceLinked = [document = m_document](int service) {
            return document->syncAccounts()->isFileServiceLinked(service);
        };
        hooks.fileServiceAccountName = [document = m_document](int service) {
            return document->syncAccounts()->fileServiceAccountName(service);
        };
        pane->setHooks(std::move(hooks));
    }
}

void OLDocumentWindowRegistry::closeAuxiliaryWindows() {
    closeAndForget(m_passwordGeneratorController);
    closeAndForget(m_rearviewWindowController);
    closeAndForget(m_releaseNotesWindowController);
    closeAndForget(m_onBoardThisDeviceWC);
    closeAndForget(m_syncInfoWC);
    closeAndForget(m_syncDebugLogWC);
    // Closed but kept: the controller and its pane hooks survive, unlike the other windows here,
    // which are destroyed and built again on request.
    if (m_preferenceController)
        m_preferenceController->close();
    closeAndForget(m_onBoardWindowController);
    closeAndForget(m_backupSyncKeyWC);
}

void OLDocumentWindowRegistry::showWindows() {
    for (WindowController* controller : m_windowControllers) {
        // The list also holds auxiliary controllers made so far; those stay as they are, and only
        // the main window is shown.
        if (controller == m_document->m_editWindowController.get())
            controller->showWindow();
    }
}

void OLDocumentWindowRegistry::launchHotKeyPanelController() {
    OLHotKeyPanelController* panel = m_document->m_hotKeyPanelController.get();
    if (!panel)
        return;
    panel->setWindowLevel(OLHotKeyPanelController::PopUpMenuWindowLevel);
    // The window level is set at every launch, but the panel is shown only at the first: the flag
    // set below makes later launches skip it.
    if (!panel->showWindowCalled()) {
        panel->showWindow();
        panel->setShowWindowCalled(true);
    }
}

void OLDocumentWindowRegistry::closeOpenWindows() {
    closeAuxiliaryWindows();
    // The panel and the sheets may not have been made yet. The panel is only closed; the document
    // keeps its controller.
    if (m_document->m_hotKeyPanelController)
        m_document->m_hotKeyPanelController->close();
    if (m_document->m_maintenanceSheets)
        m_document->m_maintenanceSheets->closeCompactionSheet();
    // A command still waiting for a session to end (a password change, a revert, the
    // integrity check) must not run on the locked database.
    MVSessionWaiter::closeWaitingSheetAndClearFinishEndingSessionBlock();
}

void OLDocumentWindowRegistry::resetSyncKeyWindows() {
    // Destroyed and not just closed, so the next request builds new windows instead of showing
    // what the old ones held.
    closeAndForget(m_onBoardThisDeviceWC);
    closeAndForget(m_onBoardWindowController);
    closeAndForget(m_backupSyncKeyWC);
    closeAndForget(m_syncDebugLogWC);
    closeAndForget(m_syncInfoWC);
}

void OLDocumentWindowRegistry::setWindowFrameCenteredOnMainWindow(QWidget* window, bool constrainHeightToMainWindow) {
    QWidget* main = m_document->windowForSheet();
    if (!window || !main)
        return;
    // Applies the style first, since fonts and style sheets can change the size hint read next.
    window->ensurePolished();
    // A window neither shown nor explicitly resized has only Qt's default size, so its hint is
    // used. The minimum size then applies to each side: a hint of 400×300 with a minimum of
    // 500×200 gives 500×300.
    const QSize size =
        window->isVisible() || window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, an empty rectangle stands for the available area.
    const QRect frame =
        OLDocument::centredFrame(main->geometry(), size.expandedTo(window->minimumSize()), constrainHeightToMainWindow,
                                 screen ? screen->availableGeometry() : QRect());
    window->setGeometry(frame);
}

void OLDocumentWindowRegistry::showSheetController(OLSheetController* controller) {
    QWidget* parent = m_document->windowForSheet();
    if (parent) {
        // A sheet already up on the main window takes the new one.
        const QList<QDialog*> sheets = parent->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
        // The list was taken once from the main window's direct children, so changing parent does
        // not affect the search. If several sheets match, the last one wins. The controller's own
        // window is skipped, or it could become its own parent.
        for (QDialog* sheet : sheets) {
            if (sheet != controller->window() && sheet->isVisible() && sheet->windowModality() == Qt::WindowModal)
                parent = sheet;
        }
    }
    // The same controller can be shown many times. The property records that the handler is
    // connected; without it each showing would add another.
    if (!controller->property("ordersOutWhenEnded").toBool()) {
        controller->setProperty("ordersOutWhenEnded", true);
        QObject::connect(controller, &OLSheetController::sheetEnded, controller, [controller](int) {
            // Asks for the window only if it is loaded, so ending a sheet does not load one just
            // to hide it.
            if (controller->isWindowLoaded())
                controller->window()->hide();
        });
    }
    controller->beginSheet(parent);
}

void OLDocumentWindowRegistry::endSheetController(OLSheetController* controller) {
    // Always ends with result 1; the handler connected in showSheetController ignores the code and
    // hides the window.
    controller->endSheet(1);
}

// The windows' commands.

void OLDocumentWindowRegistry::generatePassword() {
    MVPasswordGeneratorPanelController* generator = passwordGeneratorController();
    // Set at every call, since closeAuxiliaryWindows may have destroyed the generator that had it.
    generator->setDelegate(m_document);
    const bool resetSheetShown =
        m_document->m_maintenanceSheets && m_document->m_maintenanceSheets->isPasswordResetSheetVisible();
    EditWindowController* main = m_document->editWindowController();
    // A suggestion can be chosen only when something can take it: a visible password reset sheet
    // or an entry being edited. With neither, the generator opens with the choice disabled.
    generator->setEnableChooseSuggestion(resetSheetShown || (main && main->isEditing()));
    generator->window()->setWindowFilePath(QString());
    generator->window()->setWindowTitle(OLDocument::tr("Password Generator"));
    // Only a hidden window is centred, so one the user has moved stays put when the command is
    // chosen again.
    if (!generator->isWindowVisible())
        WindowPlacement::centreOnMainWindow(generator->window(), main ? main->window() : nullptr);
    generator->showWindow();
    generator->updateInterface();
}

void OLDocumentWindowRegistry::showSidewickAgentSetup() {
    MVOGettingStartedWindowController* controller = gettingStartedWindowController();
    QWidget* window = controller->window();
    window->setWindowTitle(OLDocument::tr("Sidewick"));
    window->setWindowFilePath(QString());
    EditWindowController* main = m_document->editWindowController();
    if (main && main->window()->isVisible()) {
        // The size must be settled first, since the move below reads it. With the main frame's
        // centre at (800, 500) and a window of 400×300, whose rect centre is (199, 149), the
        // window goes to (601, 351). Without a visible main window its position is left alone.
        window->adjustSize();
        window->move(main->window()->frameGeometry().center() - window->rect().center());
    }
    controller->showWindow();
}

void OLDocumentWindowRegistry::showRearviewWindow() {
    OLRearviewWindowController* controller = rearviewWindowController();
    // Set before each showing, as the controller may be new since the last one. The handler needs
    // the document to outlive the window's use of it.
    controller->setSelectEntryHandler(
        [document = m_document](const QString& guid) { document->selectEntryWithGUID(guid); });
    QWidget* window = controller->window();
    window->setWindowFilePath(QString());
    window->setWindowTitle(OLDocument::tr("Rearview"));
    // Loaded at every call and before the window shows, so a reopened window does not appear with
    // the old list.
    controller->loadData();
    controller->showWindow();
}
