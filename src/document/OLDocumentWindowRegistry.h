#pragma once

#include <QList>

#include <memory>

class MVOGettingStartedWindowController;
class MVPasswordGeneratorPanelController;
class OLBackupSyncKeyWindowController;
class OLDocument;
class OLOnBoardAnotherDeviceWindowController;
class OLOnBoardThisDeviceWindowController;
class OLRearviewWindowController;
class OLReleaseNotesWindowController;
class OLSheetController;
class OLSyncDebugLogWindowController;
class OLSyncInfoWindowController;
class PreferenceController;
class QWidget;
class WindowController;

// The document's window controllers: the list of those added to it, and the auxiliary windows,
// each made on first use and kept until closed; with their placement over the main window and
// the commands that show them. Owned by the document.
class OLDocumentWindowRegistry {
public:
    explicit OLDocumentWindowRegistry(OLDocument* document);
    ~OLDocumentWindowRegistry();

    QList<WindowController*> windowControllers() const { return m_windowControllers; }
    void addWindowController(WindowController* controller);
    void removeWindowController(WindowController* controller);

    MVPasswordGeneratorPanelController* passwordGeneratorController();
    OLRearviewWindowController* rearviewWindowController();
    MVOGettingStartedWindowController* gettingStartedWindowController();
    OLReleaseNotesWindowController* releaseNotesWindowController();
    OLOnBoardThisDeviceWindowController* onBoardThisDeviceWC();
    OLOnBoardAnotherDeviceWindowController* onBoardWindowController();
    OLBackupSyncKeyWindowController* backupSyncKeyWC();
    OLSyncInfoWindowController* syncInfoWC();
    OLSyncDebugLogWindowController* syncDebugLogWC();
    // Made with the sync pane's hooks into the document.
    PreferenceController* preferenceController();
    // Only when made.
    PreferenceController* existingPreferenceController() const { return m_preferenceController.get(); }

    // Shows the main window when it is among the window controllers.
    void showWindows();
    // Shows the quick-access panel above other windows, once per activation.
    void launchHotKeyPanelController();
    // Closes the auxiliary windows in the lock's fixed order; the preferences stay made.
    void closeAuxiliaryWindows();
    // The lock's close of every open window: the auxiliary windows, the quick-access panel, the
    // compaction sheet and a sheet waiting for a session to end.
    void closeOpenWindows();
    // Closes and forgets the sync-key and sync windows.
    void resetSyncKeyWindows();

    void setWindowFrameCenteredOnMainWindow(QWidget* window, bool constrainHeightToMainWindow);
    void showSheetController(OLSheetController* controller);
    // Ends the controller's sheet with the default response.
    void endSheetController(OLSheetController* controller);

    // The Generator command, the helper agent's getting-started window and the Rearview window
    // (OLDocument's commands of the same names).
    void generatePassword();
    void showSidewickAgentSetup();
    void showRearviewWindow();

private:
    template <class T> T* lazyController(std::unique_ptr<T>& slot, bool addToDocument = true);
    template <class T> void closeAndForget(std::unique_ptr<T>& slot);
    void installSyncPaneHooks(PreferenceController* controller);

    OLDocument* m_document;
    QList<WindowController*> m_windowControllers;
    std::unique_ptr<MVPasswordGeneratorPanelController> m_passwordGeneratorController;
    std::unique_ptr<OLRearviewWindowController> m_rearviewWindowController;
    std::unique_ptr<MVOGettingStartedWindowController> m_gettingStartedWindowController;
    std::unique_ptr<OLReleaseNotesWindowController> m_releaseNotesWindowController;
    std::unique_ptr<OLOnBoardThisDeviceWindowController> m_onBoardThisDeviceWC;
    std::unique_ptr<OLOnBoardAnotherDeviceWindowController> m_onBoardWindowController;
    std::unique_ptr<OLBackupSyncKeyWindowController> m_backupSyncKeyWC;
    std::unique_ptr<OLSyncInfoWindowController> m_syncInfoWC;
    std::unique_ptr<OLSyncDebugLogWindowController> m_syncDebugLogWC;
    std::unique_ptr<PreferenceController> m_preferenceController;
};
