#pragma once

#include "document/BackupSheetController.h"
#include "platform/corekeyloft/MVDMIntegrityChecker.h"
#include "document/OLCompactDatabaseWindowController.h"
#include "document/OLPasswordResetControllerDelegate.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class GetInfoWindowController;
class MVPasswordGeneratorPanelController;
class OLDocument;
class OLIntegrityCheckWindow;
class OLPasswordResetController;
class QWidget;

// The document's sheets over the main window that back up, compact, check and describe the
// database and change its master password; owned by the document, and the delegate of each
// sheet's controller.
class OLMaintenanceSheets : public OLPasswordResetControllerDelegate,
                            public BackupSheetControllerDelegate,
                            public OLCompactDatabaseDelegate,
                            public MVDMIntegrityCheckerDelegate {
public:
    explicit OLMaintenanceSheets(OLDocument* document);
    ~OLMaintenanceSheets() override;

    void showBackups();
    void changePassword();
    void compactDatabase();
    void integrityCheck();
    void dismissIntegrityCheck();
    void showIntegrityCheckHelp();
    void integrityCheckViewLog();
    void getInfo();
    void dismissGetInfo();
    // A password chosen in the generator goes to the password-change sheet when it is up, else
    // to the entry being edited.
    void passwordGeneratorPanelDidChoose(MVPasswordGeneratorPanelController* panel, const QString& password);

    // Made on first use.
    OLPasswordResetController* passwordResetController();
    BackupSheetController* backupSheetController();
    OLCompactDatabaseWindowController* compactDatabaseWindowController();
    OLIntegrityCheckWindow* integrityCheckWindow();
    GetInfoWindowController* getInfoWindowController();
    // Only when made.
    MVDMIntegrityChecker* integrityChecker() const { return m_integrityChecker.get(); }
    bool isPasswordResetSheetVisible() const;
    bool isRekeyUnderway() const;
    bool isIntegrityCheckRunning() const;
    // The lock ends a compaction sheet and forgets its controller.
    void closeCompactionSheet();

    void passwordResetControllerWillResetPassword(OLPasswordResetController* controller) override;
    void passwordResetControllerDidResetPassword(OLPasswordResetController* controller) override;
    void backupSheetControllerDidRevertToBackup(BackupSheetController* controller) override;
    void didCompleteCompactingWithResult(OLCompactDatabaseWindowController* controller,
                                         const QVariantMap& result) override;
    void endSheetController(OLCompactDatabaseWindowController* controller) override;
    void integrityCheckDidStart(MVDMIntegrityChecker* checker) override;
    void integrityCheckerUpdatedStatus(MVDMIntegrityChecker* checker, const QString& status) override;
    void integrityCheckerDidFinishFinding(MVDMIntegrityChecker* checker,
                                          const QList<MVDMIntegrityCheckResult>& results) override;

private:
    QWidget* windowForSheet() const;
    void startIntegrityCheck();

    OLDocument* m_document;
    std::unique_ptr<OLPasswordResetController> m_passwordResetController;
    std::unique_ptr<BackupSheetController> m_backupSheetController;
    std::unique_ptr<OLCompactDatabaseWindowController> m_compactDatabaseWindowController;
    std::unique_ptr<OLIntegrityCheckWindow> m_integrityCheckWindow;
    std::unique_ptr<MVDMIntegrityChecker> m_integrityChecker;
    std::unique_ptr<GetInfoWindowController> m_getInfoWindowController;
};
