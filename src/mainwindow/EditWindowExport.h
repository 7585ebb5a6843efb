#pragma once

#include "platform/datamodel/DMEntry.h"
#include "mainwindow/EditWindowImportExport.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <functional>

class ExportException;
class ProgressSheet;

// The export half of the main window's import and export commands: the warning that the
// file is not encrypted, the master password challenge, the save panel, the run on the
// window's queue and the progress sheet over it. The operations report to the owner.
class EditWindowExport {
    Q_DECLARE_TR_FUNCTIONS(EditWindowImportExport)
public:
    explicit EditWindowExport(EditWindowImportExport& owner) : m_owner(owner) {}

    void showExportWarning(bool images, EditWindowImportExport::ExportType type);
    void performExport(EditWindowImportExport::ExportType type);
    void performExportImages(EditWindowImportExport::ExportType type);
    QList<DMEntryPtr> sortedSelectedEntries() const;

    ProgressSheet* progressSheet();
    void showProgressSheetWithMessage(const QString& message);
    void updateProgressSheetWithMessage(const QString& message);
    void finishProgressSheetWithMessage(const QString& message);
    void dismissProgressSheet();

    void exportCompleted();
    void exportFailed(const ExportException& exception);

private:
    void authorizeThen(std::function<void()> perform);
    QList<DMEntryPtr> sortedFavorites() const;

    EditWindowImportExport& m_owner;
};
