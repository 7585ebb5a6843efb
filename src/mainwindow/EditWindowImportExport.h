#pragma once

#include "platform/datamodel/DMEntry.h"
#include "export/ExportOperationDelegate.h"
#include "mainwindow/ImportExportFilePanels.h"
#include "import/ImportOperationDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class EditWindowContent;
class EditWindowDocument;
class EditWindowExport;
class ImportOperationBase;
class OLExportOperation;
class OperationQueue;
class ProgressSheet;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// The main window's import and export commands. An import lets the user choose a file,
// waits until a running sync session has ended, shows the import sheet and runs its
// operation on the window's queue; completion reloads the lists, failure shows an alert and
// records the error as a note. An export warns that its file is not encrypted, asks for the
// master password again, offers a save panel and runs its operation under the progress
// sheet. This object is the delegate of every import and export operation it starts.
class EditWindowImportExport : public QObject, public ImportOperationDelegate, public ExportOperationDelegate {
    Q_OBJECT
public:
    // What an export takes: the whole database, the Favorites or the selected entries (the
    // number is what the export operation records as its type).
    enum class ExportType { Database = 0, Favorites = 1, SelectedEntries = 2 };

    // A menu command: its action name (validated by the window's menu rules) and title.
    struct Command {
        QString action;
        QString title;
    };

    EditWindowImportExport(EditWindowContent* content, QWidget* window, QObject* parent = nullptr);
    ~EditWindowImportExport() override;

    static QList<Command> importCommands();
    static QList<Command> exportCommands();
    // Runs the command when it is one of these; false for any other action.
    bool performCommand(const QString& action);

    void setDocument(EditWindowDocument* document) { m_document = document; }
    EditWindowDocument* document() const { return m_document; }
    // The operation queue imports and entry exports run on.
    OperationQueue* queue() const { return m_queue.get(); }

    // Imports.
    void promptForCSV(bool keyloftCSV);
    void waitForEndSessionAndSetupImportOperation(const std::shared_ptr<ImportOperationBase>& operation);
    void showImportSheet();
    void dismissImportSheet();
    ProgressSheet* importSheet() const { return m_importSheet; }
    QProgressBar* importProgressIndicator() const;
    QLabel* importStatusLabel() const;
    QPushButton* importButtonOK() const;
    void showImportHelp();

    // ImportOperationDelegate
    void importStarted() override;
    void importProgressShouldUseMaximumValue(float maximum) override;
    void importIncrementedBy(int steps) override;
    void importCompleted() override;
    void importEncounteredError(const Error& error) override;
    int implementedOptionalMethods() const override;
    void importFinished();

    // Exports: the warning, then the challenge, then the panel and the run.
    void showExportOfType(ExportType type);
    void showExportImagesOfType(ExportType type);
    void performExport(ExportType type);
    void performExportImages(ExportType type);
    // The selected entries of the entry list, read again from the database, in the list's
    // current order; heading rows are left out.
    QList<DMEntryPtr> sortedSelectedEntries() const;
    // The pop-up's last choice, kept from one export to the next.
    ExportFormats::Format exportFormat() const { return m_exportFormat; }
    void showExportHelp();

    // The progress sheet of the exports; made on first use.
    ProgressSheet* progressSheet();
    void showProgressSheetWithMessage(const QString& message);
    void updateProgressSheetWithMessage(const QString& message);
    void finishProgressSheetWithMessage(const QString& message);
    void dismissProgressSheet();

    // ExportOperationDelegate
    void exportStarted() override;
    void exportCompleted() override;
    void exportFailed(const ExportException& exception) override;

    // The text a failed import leaves in its note: domain, code, description and details.
    static QString standardDescription(const Error& error);

    static inline const QString ImportHelpAddress = QStringLiteral("https://keyloft.example.org/help/import/");
    static inline const QString ExportHelpAddress = QStringLiteral("https://keyloft.example.org/help/export/");

private:
    friend class EditWindowExport;

    static int barMaximum(double maximum);
    void chooseImportFile(const OpenPanelRequest& request,
                          std::function<std::shared_ptr<ImportOperationBase>(const QUrl&)> make);
    void startEndSessionPolling();
    void saveErrorNote(const Error& error);
    void reloadLists();

    EditWindowContent* m_content;
    QPointer<QWidget> m_window;
    EditWindowDocument* m_document = nullptr;
    std::unique_ptr<OperationQueue> m_queue;
    ProgressSheet* m_importSheet = nullptr;
    ProgressSheet* m_progressSheet = nullptr;
    double m_importValue = 0;
    double m_importMaximum = 100;
    ExportFormats::Format m_exportFormat = ExportFormats::PlainCSV;
    std::unique_ptr<EditWindowExport> m_export;
};
