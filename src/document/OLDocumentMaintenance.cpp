// The document's maintenance commands, carried out by its maintenance sheets.

#include "document/OLDocument.h"

#include "mainwindow/EditWindowController.h"
#include "document/OLMaintenanceSheets.h"

// Makes the sheets object on first use and keeps it in m_maintenanceSheets, so a document that
// never runs a maintenance command never builds one. The pointer returned still belongs to the
// document; callers must not delete it.
OLMaintenanceSheets* OLDocument::maintenanceSheets() {
    if (!m_maintenanceSheets)
        m_maintenanceSheets = std::make_unique<OLMaintenanceSheets>(this);
    return m_maintenanceSheets.get();
}

// Null until the document has a window controller, so callers must cope with having no parent
// window. The sync account alerts use it as their parent.
QWidget* OLDocument::windowForSheet() const {
    return m_editWindowController ? m_editWindowController->window() : nullptr;
}

// Like the other controller getters here, it goes through maintenanceSheets(), so merely asking
// may create the sheets object.
OLPasswordResetController* OLDocument::passwordResetController() {
    return maintenanceSheets()->passwordResetController();
}

BackupSheetController* OLDocument::backupSheetController() {
    return maintenanceSheets()->backupSheetController();
}

OLCompactDatabaseWindowController* OLDocument::compactDatabaseWindowController() {
    return maintenanceSheets()->compactDatabaseWindowController();
}

OLIntegrityCheckWindow* OLDocument::integrityCheckWindow() {
    return maintenanceSheets()->integrityCheckWindow();
}

// Unlike the getters above, this one creates nothing: it reads m_maintenanceSheets directly and
// gives null until some other call has made the sheets.
MVDMIntegrityChecker* OLDocument::integrityChecker() const {
    return m_maintenanceSheets ? m_maintenanceSheets->integrityChecker() : nullptr;
}

GetInfoWindowController* OLDocument::getInfoWindowController() {
    return maintenanceSheets()->getInfoWindowController();
}

void OLDocument::showBackups() {
    maintenanceSheets()->showBackups();
}

void OLDocument::changePassword() {
    maintenanceSheets()->changePassword();
}

void OLDocument::passwordGeneratorPanelDidChoose(MVPasswordGeneratorPanelController* panel, const QString& password) {
    maintenanceSheets()->passwordGeneratorPanelDidChoose(panel, password);
}

void OLDocument::compactDatabase() {
    maintenanceSheets()->compactDatabase();
}

void OLDocument::integrityCheck() {
    maintenanceSheets()->integrityCheck();
}

void OLDocument::dismissIntegrityCheck() {
    maintenanceSheets()->dismissIntegrityCheck();
}

void OLDocument::showIntegrityCheckHelp() {
    maintenanceSheets()->showIntegrityCheckHelp();
}

void OLDocument::integrityCheckViewLog() {
    maintenanceSheets()->integrityCheckViewLog();
}

void OLDocument::getInfo() {
    maintenanceSheets()->getInfo();
}

// Also goes through maintenanceSheets(), so a call with nothing open still has an object to act
// on.
void OLDocument::dismissGetInfo() {
    maintenanceSheets()->dismissGetInfo();
}
