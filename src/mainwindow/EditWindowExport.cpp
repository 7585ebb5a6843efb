// The main window's exports: the warning, the challenge, the save panel, the run and its
// progress sheet.

#include "mainwindow/EditWindowExport.h"

#include "util/ApplicationDelegate.h"
#include "platform/datamodel/DataModelException.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowDocument.h"
#include "mainwindow/EditWindowImportExport.h"
#include "mainwindow/EntrySortOrder.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/ui/MVSessionWaiter.h"
#include "platform/corekeyloft/ui/Prompts.h"
#include "platform/foundation/MainThread.h"
#include "export/OLCSVExportOperation.h"
#include "export/OLImageExportOperation.h"
#include "export/OLPlainTextExportOperation.h"
#include "platform/foundation/OperationQueue.h"
#include "mainwindow/ProgressSheet.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>

namespace {
using ExportType = EditWindowImportExport::ExportType;

// This free function serves the helpers of the unnamed namespace. Inside the members of
// EditWindowExport the class's own tr hides it, and that one looks texts up under
// EditWindowImportExport, so moving a text between a helper and a member changes the context its
// translation is found in.
QString tr(const char* text) {
    return QCoreApplication::translate("EditWindowController", text);
}

// The warning's message and informative text by kind and type.
struct ExportWarning {
    // Both pointers refer to untranslated string literals that QT_TRANSLATE_NOOP only marks;
    // showExportWarning translates them when the alert is built. Nothing has to free them.
    const char* message;
    const char* informative;
};

// The numeric value of the type is the row in either table, so the rows have to stay in the order
// of ExportType's numbering. With images true and a type of value 1, attachments[1] is returned,
// the text about the Favorites images.
ExportWarning exportWarning(bool images, ExportType type) {
    static const ExportWarning entries[] = {
        {QT_TRANSLATE_NOOP("EditWindowController", "Are you sure you want to export this database?"),
         QT_TRANSLATE_NOOP("EditWindowController",
                           "This feature dumps your database to an unencrypted, plain-text file that anyone could "
                           "read should they gain access to your computer.")},
        {QT_TRANSLATE_NOOP("EditWindowController", "Are you sure you want to export your Favorites?"),
         QT_TRANSLATE_NOOP("EditWindowController",
                           "This feature exports the entries in Favorites to an unencrypted, plain-text file that "
                           "anyone could read should they gain access to your computer.")},
        {QT_TRANSLATE_NOOP("EditWindowController", "Are you sure you want to export the selected entries?"),
         QT_TRANSLATE_NOOP("EditWindowController",
                           "This feature exports the selected entries to an unencrypted, plain-text file that anyone "
                           "could read should they gain access to your computer.")},
    };
    static const ExportWarning attachments[] = {
        {QT_TRANSLATE_NOOP("EditWindowController", "Are you sure you want to export all images from this database?"),
         QT_TRANSLATE_NOOP("EditWindowController",
                           "This feature dumps your images from this database to an unencrypted, zip file that "
                           "anyone could read should they gain access to your computer.")},
        {QT_TRANSLATE_NOOP("EditWindowController", "Are you sure you want to export your Favorites images?"),
         QT_TRANSLATE_NOOP("EditWindowController",
                           "This feature exports the images within Favorites entries to an unencrypted, zip file "
                           "that anyone could read should they gain access to your computer.")},
        {QT_TRANSLATE_NOOP("EditWindowController", "Are you sure you want to export your selected entries images?"),
         QT_TRANSLATE_NOOP("EditWindowController",
                           "This feature exports the selected entries images to an unencrypted, zip file that "
                           "anyone could read should they gain access to your computer.")},
    };
    const int index = int(type);
    // The tables have three rows, so an index outside 0 to 2 gets a text of its own instead of a
    // read past the end. The Export button in showExportWarning tests the same range; a new type
    // needs a row in both tables and a change to both tests.
    if (index < 0 || index > 2)
        return {QT_TRANSLATE_NOOP("EditWindowController", "Unknown Export Operation selected"),
                QT_TRANSLATE_NOOP("EditWindowController", "Please cancel and retry the operation")};
    return images ? attachments[index] : entries[index];
}

// Title and message depend on the type, while the format is left to performExport, which knows the
// one used last. The default branch serves the whole database.
SavePanelRequest entryPanel(ExportType type) {
    SavePanelRequest request;
    request.proposedName = QStringLiteral("Keyloft Export");
    request.formatChoice = true;
    switch (type) {
    case ExportType::Favorites:
        request.title = tr("Export Favorites");
        request.message = tr("Your Favorites list will be exported to an unencrypted, plain-text file.");
        break;
    case ExportType::SelectedEntries:
        request.title = tr("Export Selected Entries");
        request.message = tr("Your selected entries will be exported to an unencrypted, plain-text file.");
        break;
    default:
        request.title = tr("Export");
        request.message = tr("Your database will be exported to an unencrypted, plain-text file.");
        break;
    }
    return request;
}

// The images go into a zip file whatever the type, so this request fixes the file type where
// entryPanel offers a choice of formats.
SavePanelRequest imagesPanel(ExportType type) {
    SavePanelRequest request;
    request.proposedName = QStringLiteral("Keyloft Images");
    request.fileTypes = {QStringLiteral("zip")};
    switch (type) {
    case ExportType::Favorites:
        request.title = tr("Export Favorties Images");
        request.message = tr("Your favorites images will be exported to plain-text zip file");
        break;
    case ExportType::SelectedEntries:
        request.title = tr("Export Selected Entries Images");
        request.message = tr("Your selected Entries images will be exported to plain-text zip file");
        break;
    default:
        request.title = tr("Export Images");
        request.message = tr("All images of your database will be exported to an unencrypted zip file");
        break;
    }
    return request;
}

// Gives the text shown while an operation runs. Both export routes ask for it just before they put
// their operation on the queue.
QString exportProgressMessage(ExportType type, bool images) {
    switch (type) {
    case ExportType::Favorites:
        return images ? tr("Exporting Favorites Images...") : tr("Exporting your Favorites...");
    case ExportType::SelectedEntries:
        return images ? tr("Exporting Selected Entries Images...") : tr("Exporting your selected entries...");
    default:
        return images ? tr("Exporting Images...") : tr("Exporting your records...");
    }
}
} // namespace

// An export starts here and moves on in callbacks: the alert's button leads to authorizeThen, and
// a proven password leads to performExport or performExportImages. The callbacks carry the type
// and the images flag by value, because this call may have returned by the time they run.
void EditWindowExport::showExportWarning(bool images, ExportType type) {
    const ExportWarning texts = exportWarning(images, type);
    // The warnings are marked under the main window's context, not this class's.
    QString informative = QCoreApplication::translate("EditWindowController", texts.informative);
    QString proceed = tr("Export");
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    // For entries in this build variant the button has another title and the text gains a
    // sentence. The sentence begins with a space because it is appended directly to the text
    // before it, and its last argument is the disambiguation that a translation has to match as
    // well.
    if (!images && app && app->buildVariant() == 2) {
        proceed = tr("Choose File");
        informative += QCoreApplication::translate(
            "EditWindowController", " The file is written only where you choose in the panel that follows.",
            "AppReviewExportInfo");
    }
    MVMacAlertController alert(QCoreApplication::translate("EditWindowController", texts.message), informative,
                               MVMacAlertController::Critical);
    alert.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel));
    // EditWindowExport is no QObject and cannot be guarded itself. The guard watches the owner,
    // which holds this object in m_export, so a live owner means m_export can be called.
    QPointer<EditWindowImportExport> self(&m_owner);
    alert.addAction(MVAlertAction::actionWithTitle(proceed, MVAlertAction::Default, [self, images, type] {
        // An unknown type has already been announced by the alert's text; its button then ends
        // here without a challenge.
        if (!self || int(type) < 0 || int(type) > 2)
            return;
        // The challenge answers later, and the owner may be gone by then, so the guard is tested a
        // second time inside the callback.
        self->m_export->authorizeThen([self, images, type] {
            if (!self)
                return;
            if (images)
                self->m_export->performExportImages(type);
            else
                self->m_export->performExport(type);
        });
    }));
    alert.presentAlert(m_owner.m_window);
}

// Data leaves the database only after the master password was proven again; without a
// document to ask, nothing is exported.
void EditWindowExport::authorizeThen(std::function<void()> perform) {
    // The callback is dropped uncalled and the reason goes to the log alone; the caller gets no
    // return value to test.
    if (!m_owner.m_document) {
        qCWarning(lcMainWindow) << "No authorization challenge is available; the export does not go ahead";
        return;
    }
    m_owner.m_document->challengeAuthorization(m_owner.m_window, [perform](const MVAuthorizationResult& result) {
        // The result is a reference that need not outlive this callback, so its status is copied
        // before the work is posted. The posted step runs on the main thread, where the panels
        // that perform opens have to be made.
        MainThread::post([perform, status = result.status()] {
            // Any other status ends the export here without a message.
            if (status == MVAuthorizationResult::Success)
                perform();
        });
    });
}

// Reads the Favorites at the time of the call and puts them in the entry list's sort order, so the
// file follows the order on screen. Callers catch DataModelException around it.
QList<DMEntryPtr> EditWindowExport::sortedFavorites() const {
    QList<DMEntryPtr> favorites = DMEntry::getFavorites();
    sortEntries(favorites, m_owner.m_content->sortOrder());
    return favorites;
}

// Goes from the selected rows through the model's mapping to the entries. With nothing selected
// the result is an empty list, which performExport keeps apart from having no list at all.
QList<DMEntryPtr> EditWindowExport::sortedSelectedEntries() const {
    QList<DMEntryPtr> selected;
    const EntryListMapping& mapping = m_owner.m_content->entryModel()->mapping();
    for (int row : m_owner.m_content->selectedEntryRows()) {
        const DMEntryPtr shown = mapping.entryAtRow(row);
        if (!shown)
            continue; // a heading of the History list
        // The entry is fetched anew by its key instead of using the object the list shows, and a
        // key that finds nothing is left out. Four selected rows with one heading and one entry
        // that is gone therefore give two entries.
        if (DMEntryPtr fresh = DMEntry::entryWithKey(shown->key()))
            selected << fresh;
    }
    sortEntries(selected, m_owner.m_content->sortOrder());
    return selected;
}

// Expects the challenge to have been passed already, as showExportWarning arranges. From the
// chosen path it goes on to the format, the entries, the operation, the session wait and finally
// the queue; returning early at any of the checks leaves nothing queued.
void EditWindowExport::performExport(ExportType type) {
    SavePanelRequest request = entryPanel(type);
    // The panel opens with the format chosen last, which is stored again below once a new choice
    // is made.
    request.format = m_owner.m_exportFormat;
    QPointer<EditWindowImportExport> self(&m_owner);
    // The pointer is kept because the chosen format is read back from the panel after it has
    // delivered its path.
    QFileDialog* panel = ImportExportFilePanels::savePanel(m_owner.m_window, request);
    Prompts::shared().filePanel(panel, [self, panel, type](const QStringList& paths) {
        // For an empty list value(0) gives an empty string, so a panel closed without a choice
        // ends at the next test.
        const QString path = paths.value(0);
        if (!self || path.isEmpty())
            return;
        const int format = ImportExportFilePanels::chosenFormat(panel, self->m_exportFormat);
        // The format arrives as a plain int and is checked before the cast to the enum. The test
        // relies on PlainCSV being the lowest and PlainText the highest value; a format numbered
        // outside them would be turned away silently.
        if (format < ExportFormats::PlainCSV || format > ExportFormats::PlainText)
            return;
        self->m_exportFormat = ExportFormats::Format(format);
        // Collected once the panel has closed.
        std::optional<QList<DMEntryPtr>> entries;
        // For the whole database the optional stays unset, while an empty selection gives a list
        // that is set but empty. The operation is handed this difference through setEntries.
        try {
            if (type == ExportType::Favorites)
                entries = self->m_export->sortedFavorites();
            else if (type == ExportType::SelectedEntries)
                entries = self->m_export->sortedSelectedEntries();
        } catch (const DataModelException& failure) {
            // No operation exists yet and no sheet is up. The failure still takes the same route
            // as one reported by a running operation, so the user sees the same alert.
            self->m_export->exportFailed(ExportException(ExportException::ExportFailed, failure.reason()));
            return;
        }
        const QUrl url = QUrl::fromLocalFile(path);
        std::shared_ptr<OLExportOperation> operation;
        if (format == ExportFormats::PlainText) {
            operation = std::make_shared<OLPlainTextExportOperation>(url);
        } else {
            // One operation writes the CSV formats, told apart by a flag: true for KeyloftCSV,
            // false otherwise.
            auto csv = std::make_shared<OLCSVExportOperation>(url);
            csv->setOrlithCSV(format == ExportFormats::KeyloftCSV);
            operation = csv;
        }
        operation->setEntries(entries);
        // The operation reports to the owner, which passes the reports back to this class.
        operation->setDelegate(self.data());
        if (type != ExportType::Database)
            operation->setType(quint64(type));
        // The sheet and the queueing wait for this callback, which is posted on to the main
        // thread. If the owner has gone meanwhile, the operation is released without having been
        // queued.
        MVSessionWaiter::waitWithWindow(self->m_window, operation->operationName(), [self, operation, type] {
            MainThread::post([self, operation, type] {
                if (!self)
                    return;
                // The sheet comes before the operation is queued; the other way round, this first
                // message could overwrite one that the operation had already reported.
                self->m_export->showProgressSheetWithMessage(exportProgressMessage(type, false));
                self->m_queue->addOperation(operation);
            });
        });
    });
}

// Follows the route of performExport with less to settle: there is no format to read back and no
// session wait, so the sheet appears as soon as the entries are collected.
void EditWindowExport::performExportImages(ExportType type) {
    QPointer<EditWindowImportExport> self(&m_owner);
    Prompts::shared().filePanel(
        ImportExportFilePanels::savePanel(m_owner.m_window, imagesPanel(type)), [self, type](const QStringList& paths) {
            const QString path = paths.value(0);
            if (!self || path.isEmpty())
                return;
            auto operation = std::make_shared<OLImageExportOperation>(QUrl::fromLocalFile(path));
            try {
                // For the whole database setEntries is not called and the operation keeps its
                // initial state.
                if (type == ExportType::Favorites)
                    operation->setEntries(self->m_export->sortedFavorites());
                else if (type == ExportType::SelectedEntries)
                    operation->setEntries(self->m_export->sortedSelectedEntries());
            } catch (const DataModelException& failure) {
                self->m_export->exportFailed(ExportException(ExportException::ImageExportFailed, failure.reason()));
                return;
            }
            self->m_export->showProgressSheetWithMessage(exportProgressMessage(type, true));
            operation->setDelegate(self.data());
            // Away from the interface, which stays responsive while the archive is written.
            self->m_queue->addOperation(operation);
        });
}

// The sheet is made on first use and kept in the owner for later exports. The signal is connected
// in the same step, so repeated exports do not add further connections.
ProgressSheet* EditWindowExport::progressSheet() {
    if (!m_owner.m_progressSheet) {
        m_owner.m_progressSheet = new ProgressSheet(QStringLiteral("progressSheet"), false, m_owner.m_window);
        QObject::connect(m_owner.m_progressSheet, &ProgressSheet::dismissRequested, &m_owner,
                         &EditWindowImportExport::dismissProgressSheet);
    }
    return m_owner.m_progressSheet;
}

void EditWindowExport::showProgressSheetWithMessage(const QString& message) {
    ProgressSheet* sheet = progressSheet();
    // Needed at each start, since the sheet is reused and the export before it left the bar full
    // at 100.
    sheet->progressIndicator()->setRange(0, 0); // turning
    sheet->begin();
    sheet->messageLabel()->setText(message);
}

// Changes the text and leaves the bar as it is. Called before the sheet was begun, it would create
// one without showing it through begin.
void EditWindowExport::updateProgressSheetWithMessage(const QString& message) {
    progressSheet()->messageLabel()->setText(message);
}

void EditWindowExport::finishProgressSheetWithMessage(const QString& message) {
    ProgressSheet* sheet = progressSheet();
    // The range of 0 to 0 draws a busy bar; a real range ends that, and 100 of 100 draws it full.
    // The sheet stays up with its button until it asks to be dismissed.
    sheet->progressIndicator()->setRange(0, 100);
    sheet->progressIndicator()->setValue(100);
    sheet->messageLabel()->setText(message);
    sheet->showOK();
}

void EditWindowExport::dismissProgressSheet() {
    progressSheet()->dismiss();
}

// Polling was stopped when the operation reported its start, so both this method and exportFailed
// have to start it again.
void EditWindowExport::exportCompleted() {
    finishProgressSheetWithMessage(tr("Export completed. Your file is ready."));
    m_owner.startEndSessionPolling();
}

// Reached from a running operation and also from the two perform methods when collecting the
// entries fails, so it cannot assume that a sheet was shown or that polling was stopped.
void EditWindowExport::exportFailed(const ExportException& exception) {
    qCWarning(lcMainWindow).noquote()
        << QStringLiteral("Export failed with exception: %1: %2").arg(exception.name(), exception.reason());
    // The alert comes once the current work has returned; nothing waits for it.
    QTimer::singleShot(0, &m_owner, [window = m_owner.m_window, reason = exception.reason()] {
        // Window and reason are copied into the callback, as the exception is a reference that may
        // be gone when the timer fires. The owner is the timer's context object, so nothing is
        // shown once it has been destroyed.
        MVMacAlertController alert(tr("An error occurred during export"), reason, MVMacAlertController::Warning);
        alert.presentAlert(window);
    });
    // This runs before the alert above, which waits for the event loop, so the sheet has been told
    // to close when the alert appears.
    dismissProgressSheet();
    m_owner.startEndSessionPolling();
}
