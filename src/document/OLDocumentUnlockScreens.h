#pragma once

#include "mainwindow/LoginDelegate.h"
#include "quickaccess/OLHotKeyPanelControllerDelegate.h"
#include "document/OLSetupViewControllerDelegate.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QString>

#include <memory>

class Error;
class OLDatabaseRecovery;
class OLDocument;
class OLLoginViewController;
class OLSetupViewController;

// The document's unlock and first-run set-up screens in the main window, and the side of the
// database manager, the unlock screen, the quick-access panel and the set-up that opens or
// creates the database: the schema brought up to date, the session opened, the work after the
// unlock started, and the fatal database errors. Owned by the document.
class OLDocumentUnlockScreens : public SealbaseManagerDelegate,
                                public LoginDelegate,
                                public OLHotKeyPanelControllerDelegate,
                                public OLSetupViewControllerDelegate {
public:
    explicit OLDocumentUnlockScreens(OLDocument* document);
    ~OLDocumentUnlockScreens() override;

    // Once the main window is loaded: its unlock and set-up screens, and the hidden rebuild of
    // a damaged database in the unlock screen's options.
    void installLoginScreens();
    OLSetupViewController* setupViewController() const { return m_setupViewController.get(); }
    OLLoginViewController* loginViewController() const { return m_loginViewController.get(); }
    OLDatabaseRecovery* databaseRecovery() const { return m_databaseRecovery.get(); }
    // A new database gets no initial data when set (the set-up installs it itself).
    bool defersInstallingInitialDataOnDbCreation() const { return m_defersInstallingInitialData; }
    void setDefersInstallingInitialDataOnDbCreation(bool on) { m_defersInstallingInitialData = on; }

    void didOpenDatabase(SealbaseManager* manager) override;
    void didCreateDatabase(SealbaseManager* manager) override;
    void didEncounterDatabaseError(SealbaseManager* manager, const Error& error) override;
    void didEncounterRekeyError(SealbaseManager* manager) override;
    void loginComplete(EditWindowController* controller) override;
    void setupComplete(EditWindowController* controller) override;
    void setupViewControllerDidFinish(OLSetupViewController* controller, const QVariantMap& configuration) override;
    void loginFromHotKeyPanelController(OLHotKeyPanelController* panel) override;

private:
    void installRecoveryCommand();
    void cleanUpPreferencesIfNeeded(SealbaseManager* manager);
    // A critical alert over the main window whose OK ends the application.
    void fatalAlert(const QString& message, const QString& informative);

    OLDocument* m_document;
    bool m_defersInstallingInitialData = false;
    std::unique_ptr<OLSetupViewController> m_setupViewController;
    std::unique_ptr<OLLoginViewController> m_loginViewController;
    std::unique_ptr<OLDatabaseRecovery> m_databaseRecovery;
};
