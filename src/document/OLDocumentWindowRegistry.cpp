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

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

OLDocumentWindowRegistry::OLDocumentWindowRegistry(OLDocument* document) : m_document(document) {}

OLDocumentWindowRegistry::~OLDocumentWindowRegistry() = default;

void OLDocumentWindowRegistry::addWindowController(WindowController* controller) {
    if (!controller || m_windowControllers.contains(controller))
        return;
    m_windowControllers.append(controller);
    controller->setDocument(m_document);
}

void OLDocumentWindowRegistry::removeWindowController(WindowController* controller) {
    m_windowControllers.removeAll(controller);
    if (controller && controller->document() == m_document)
        controller->setDocument(nullptr);
}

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

PreferenceController* OLDocumentWindowRegistry::preferenceController(bool* made) {
    if (made)
        *made = m_preferenceController == nullptr;
    return lazyController(m_preferenceController);
}

void OLDocumentWindowRegistry::closeAuxiliaryWindows() {
    closeAndForget(m_passwordGeneratorController);
    closeAndForget(m_rearviewWindowController);
    closeAndForget(m_releaseNotesWindowController);
    closeAndForget(m_onBoardThisDeviceWC);
    closeAndForget(m_syncInfoWC);
    closeAndForget(m_syncDebugLogWC);
    if (m_preferenceController)
        m_preferenceController->close();
    closeAndForget(m_onBoardWindowController);
    closeAndForget(m_backupSyncKeyWC);
}

void OLDocumentWindowRegistry::resetSyncKeyWindows() {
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
    window->ensurePolished();
    const QSize size =
        window->isVisible() || window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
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
        for (QDialog* sheet : sheets) {
            if (sheet != controller->window() && sheet->isVisible() && sheet->windowModality() == Qt::WindowModal)
                parent = sheet;
        }
    }
    if (!controller->property("ordersOutWhenEnded").toBool()) {
        controller->setProperty("ordersOutWhenEnded", true);
        QObject::connect(controller, &OLSheetController::sheetEnded, controller, [controller](int) {
            if (controller->isWindowLoaded())
                controller->window()->hide();
        });
    }
    controller->beginSheet(parent);
}
