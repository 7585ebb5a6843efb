// The main window's import and export commands, their sheets and the operations' reports.

#include "mainwindow/EditWindowImportExport.h"

#include "util/ApplicationDelegate.h"
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DataModelException.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowDocument.h"
#include "mainwindow/EditWindowExport.h"
#include "import/ImportOperation.h"
#include "platform/foundation/Logging.h"
#include "import/MV1PasswordImportOperation.h"
#include "import/MVBitwardenImportOperation.h"
#include "import/MVEnpassImportOperation.h"
#include "import/MVKeepassImportOperation.h"
#include "import/MVKeeperImportOperation.h"
#include "import/MVLastPassImportOperation.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "import/MVRoboformImportOperation.h"
#include "platform/corekeyloft/ui/MVSessionWaiter.h"
#include "platform/corekeyloft/ui/Prompts.h"
#include "import/MVmSecureImportOperation.h"
#include "platform/foundation/MainThread.h"
#include "import/structured/OLDashlaneImportOperation.h"
#include "import/structured/OLOnePuxImportOperation.h"
#include "import/structured/OLPasswordBossImportOperation.h"
#include "controls/OLTableView.h"
#include "platform/foundation/OperationQueue.h"
#include "mainwindow/ProgressSheet.h"
#include "platform/corekeyloft/URLOpener.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {
using ExportType = EditWindowImportExport::ExportType;

// VendorChoosers stores the addresses of these lists, and performCommand reads them at each use,
// so they have to live as long as the table.
const QStringList CSVOrText = {QStringLiteral("csv"), QStringLiteral("txt")};
const QStringList CSVOnly = {QStringLiteral("csv")};
const QStringList OnePuxTypes = {QStringLiteral("1pux"), QStringLiteral("data"), QStringLiteral("json")};
const QStringList JSONOnly = {QStringLiteral("json")};

} // namespace

// The export half receives a reference to this object while it is still under construction, which
// works because its constructor does no more than store it. The import sheet is made here at once,
// whereas the export's sheet waits for its first use.
EditWindowImportExport::EditWindowImportExport(EditWindowContent* content, QWidget* window, QObject* parent)
    : QObject(parent), m_content(content), m_window(window),
      m_queue(std::make_unique<OperationQueue>(QStringLiteral("EditWindowController"), 0)),
      m_export(std::make_unique<EditWindowExport>(*this)) {
    m_importSheet = new ProgressSheet(QStringLiteral("importSheet"), true, window);
    m_importSheet->progressIndicator()->setRange(0, 100);
    connect(m_importSheet, &ProgressSheet::dismissRequested, this, &EditWindowImportExport::dismissImportSheet);
}

// The queue goes first: it waits for a running operation, whose reports then find no one.
EditWindowImportExport::~EditWindowImportExport() {
    // The explicit reset fixes the order whatever the order of the members in the class; left to
    // the compiler, the members would go in reverse order of declaration.
    m_queue.reset();
}

// The first string of a pair is the key that performCommand looks up, the second the visible
// title. Empty pairs stand between the groups and match no command. A new action also needs a row
// in VendorChoosers or in performCommand's own table, or performCommand returns false for it.
QList<EditWindowImportExport::Command> EditWindowImportExport::importCommands() {
    return {
        {QStringLiteral("showKeyloftImportChooser"), tr("Keyloft CSV…")},
        {QStringLiteral("showCSVImportChooser"), tr("CSV…")},
        {QString(), QString()},
        {QStringLiteral("show1PasswordCSVChooser"), tr("1Password CSV…")},
        {QStringLiteral("showBitwardenChooser"), tr("Bitwarden CSV…")},
        {QStringLiteral("showEnpassChooser"), tr("Enpass CSV…")},
        {QStringLiteral("showKeepassChooser"), tr("KeePass CSV…")},
        {QStringLiteral("showKeeperChooser"), tr("Keeper CSV…")},
        {QStringLiteral("showLastPassChooser"), tr("LastPass CSV…")},
        {QStringLiteral("showMsecureChooser"), tr("mSecure CSV…")},
        {QStringLiteral("showRoboformChooser"), tr("RoboForm CSV…")},
        {QString(), QString()},
        {QStringLiteral("show1PasswordPUXChooser"), tr("1Password 1PUX…")},
        {QStringLiteral("showDashlaneImportChooser"), tr("Dashlane JSON…")},
        {QStringLiteral("showPasswordBossImportChooser"), tr("Password Boss JSON…")},
        {QString(), QString()},
        {QStringLiteral("showImportHelp"), tr("Import Help")},
    };
}

// Built like importCommands, with keys that performCommand resolves in its second table. Three
// commands export entries and three export images, for the database, the Favorites and the
// selected entries in turn.
QList<EditWindowImportExport::Command> EditWindowImportExport::exportCommands() {
    return {
        {QStringLiteral("showExport"), tr("Database…")},
        {QStringLiteral("showExportFavorites"), tr("Favorites…")},
        {QStringLiteral("showExportSelectedEntries"), tr("Selected Entries…")},
        {QString(), QString()},
        {QStringLiteral("showExportImages"), tr("All Images…")},
        {QStringLiteral("showExportFavoritesImages"), tr("Favorites Images…")},
        {QStringLiteral("showExportSelectedEntriesImages"), tr("Selected Entries Images…")},
        {QString(), QString()},
        {QStringLiteral("showExportHelp"), tr("Export Help")},
    };
}

namespace {
// Gives the constructors of the different operations one common signature, so the table can hold
// them as plain function pointers. Each call makes a new operation for one file.
template <class Operation> std::shared_ptr<ImportOperationBase> makeImport(const QUrl& url) {
    return std::make_shared<Operation>(url);
}

// The choosers of the other managers' CSV exports.
struct VendorChooser {
    // Has to equal the key in importCommands letter for letter, since the two are matched as text.
    const char* action;
    const char* title;
    const char* message;
    // Points to one of the lists above and does not own it.
    const QStringList* fileTypes;
    std::shared_ptr<ImportOperationBase> (*make)(const QUrl&);
};

// One row describes a whole import: command, texts, file types and operation. Rows are found by
// their action, so their order does not matter. The two generic CSV imports are missing on purpose
// of form: their operation also takes the document and a flag, which promptForCSV supplies.
const VendorChooser VendorChoosers[] = {
    {"showLastPassChooser", QT_TRANSLATE_NOOP("EditWindowController", "Choose LastPass CSV"),
     QT_TRANSLATE_NOOP("EditWindowController", "Choose the CSV file exported from LastPass"), &CSVOrText,
     makeImport<MVLastPassImportOperation>},
    {"showMsecureChooser", QT_TRANSLATE_NOOP("EditWindowController", "Choose mSecure CSV"),
     QT_TRANSLATE_NOOP("EditWindowController", "Choose the CSV file exported from mSecure"), &CSVOnly,
     makeImport<MVmSecureImportOperation>},
    {"showKeepassChooser", QT_TRANSLATE_NOOP("EditWindowController", "Choose KeePass CSV"),
     QT_TRANSLATE_NOOP("EditWindowController", "Choose the CSV file exported from KeePass"), &CSVOnly,
     makeImport<MVKeepassImportOperation>},
    {"show1PasswordCSVChooser", QT_TRANSLATE_NOOP("EditWindowController", "Choose 1Password CSV"),
     QT_TRANSLATE_NOOP("EditWindowController", "Choose the CSV file exported from 1Password"), &CSVOnly,
     makeImport<MV1PasswordImportOperation>},
    {"showEnpassChooser", QT_TRANSLATE_NOOP("EditWindowController", "Choose Enpass CSV"),
     QT_TRANSLATE_NOOP("EditWindowController", "Choose the CSV file exported from Enpass"), &CSVOnly,
     makeImport<MVEnpassImportOperation>},
    {"showBitwardenChooser", QT_TRANSLATE_NOOP("EditWindowController", "Choose Bitwarden CSV"),
     QT_TRANSLATE_NOOP("EditWindowController", "Choose the CSV file exported from Bitwarden"), &CSVOrText,
     makeImport<MVBitwardenImportOperation>},
    {"showRoboformChooser", QT_TRANSLATE_NOOP("EditWindowController", "Choose Roboform CSV"),
     QT_TRANSLATE_NOOP("EditWindowController", "Choose the CSV file exported from Roboform"), &CSVOrText,
     makeImport<MVRoboformImportOperation>},
    {"showKeeperChooser", QT_TRANSLATE_NOOP("EditWindowController", "Choose Keeper CSV"),
     QT_TRANSLATE_NOOP("EditWindowController", "Choose the CSV file exported from Keeper"), &CSVOnly,
     makeImport<MVKeeperImportOperation>},
    {"show1PasswordPUXChooser", QT_TRANSLATE_NOOP("EditWindowController", "Choose 1Password 1PUX"),
     QT_TRANSLATE_NOOP("EditWindowController", "Choose the 1PUX file exported from 1Password"), &OnePuxTypes,
     makeImport<OLOnePuxImportOperation>},
    {"showDashlaneImportChooser", QT_TRANSLATE_NOOP("EditWindowController", "Choose Dashlane JSON"),
     QT_TRANSLATE_NOOP("EditWindowController", "Choose the JSON file exported from Dashlane"), &JSONOnly,
     makeImport<OLDashlaneImportOperation>},
    {"showPasswordBossImportChooser", QT_TRANSLATE_NOOP("EditWindowController", "Choose PasswordBoss JSON"),
     QT_TRANSLATE_NOOP("EditWindowController", "Choose the JSON file exported from PasswordBoss"), &JSONOnly,
     makeImport<OLPasswordBossImportOperation>},
};
} // namespace

// Searches the vendor table first and the fixed commands after it. The result says whether the
// action is known, not whether a file was imported or exported, since the panels and alerts answer
// through callbacks.
bool EditWindowImportExport::performCommand(const QString& action) {
    for (const VendorChooser& chooser : VendorChoosers)
        if (action == QLatin1String(chooser.action)) {
            // The choosers are marked under the main window's context, not this class's.
            chooseImportFile({QCoreApplication::translate("EditWindowController", chooser.title),
                              QCoreApplication::translate("EditWindowController", chooser.message), *chooser.fileTypes},
                             chooser.make);
            return true;
        }
    // Built anew for each call because the entries capture this object. The comparison is exact,
    // including upper and lower case.
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"showKeyloftImportChooser", [this] { promptForCSV(true); }},
        {"showCSVImportChooser", [this] { promptForCSV(false); }},
        {"showImportHelp", [this] { showImportHelp(); }},
        {"showExport", [this] { showExportOfType(ExportType::Database); }},
        {"showExportFavorites", [this] { showExportOfType(ExportType::Favorites); }},
        {"showExportSelectedEntries", [this] { showExportOfType(ExportType::SelectedEntries); }},
        {"showExportImages", [this] { showExportImagesOfType(ExportType::Database); }},
        {"showExportFavoritesImages", [this] { showExportImagesOfType(ExportType::Favorites); }},
        {"showExportSelectedEntriesImages", [this] { showExportImagesOfType(ExportType::SelectedEntries); }},
        {"showExportHelp", [this] { showExportHelp(); }},
    };
    for (const auto& [name, run] : commands)
        if (action == QLatin1String(name)) {
            run();
            return true;
        }
    return false;
}

// Imports --------------------------------------------------------------------------------

void EditWindowImportExport::chooseImportFile(const OpenPanelRequest& request,
                                              std::function<std::shared_ptr<ImportOperationBase>(const QUrl&)> make) {
    // The common route of the imports: panel, operation, delegate, session wait. The function make
    // is copied into the callback and runs once a path has been chosen, so a cancelled panel
    // creates no operation.
    QPointer<EditWindowImportExport> self(this);
    Prompts::shared().filePanel(
        ImportExportFilePanels::openPanel(m_window, request), [self, make](const QStringList& paths) {
            const QString path = paths.value(0);
            if (!self || path.isEmpty())
                return;
            const std::shared_ptr<ImportOperationBase> operation = make(QUrl::fromLocalFile(path));
            // Set before the operation can reach the queue, so that its first report already finds
            // a receiver.
            operation->setDelegate(self.data());
            self->waitForEndSessionAndSetupImportOperation(operation);
        });
}

// Both variants accept the same file types and run the same ImportOperation; the flag is what
// differs besides the texts.
void EditWindowImportExport::promptForCSV(bool keyloftCSV) {
    const OpenPanelRequest request =
        keyloftCSV
            ? OpenPanelRequest{tr("Choose Keyloft CSV"), tr("Choose Keyloft CSV file (.csv) to import"), CSVOrText}
            : OpenPanelRequest{tr("Choose CSV"), tr("Choose comma separated values file (.csv) to import"), CSVOrText};
    // The document is guarded from the moment the panel opens. Should it be destroyed before a
    // file is chosen, the operation receives null instead of a dangling pointer.
    QPointer<QObject> document = m_document ? m_document->documentObject() : nullptr;
    chooseImportFile(request, [document, keyloftCSV](const QUrl& url) {
        auto operation = std::make_shared<ImportOperation>(url, document.data());
        operation->setUseKeyloftCSV(keyloftCSV);
        return operation;
    });
}

// The last step before an import runs. The waiter's callback is posted to the main thread, and the
// guard is tested there because the window may have closed during the wait.
void EditWindowImportExport::waitForEndSessionAndSetupImportOperation(
    const std::shared_ptr<ImportOperationBase>& operation) {
    QPointer<EditWindowImportExport> self(this);
    MVSessionWaiter::waitWithWindow(m_window, operation->operationName(), [self, operation] {
        MainThread::post([self, operation] {
            if (!self)
                return;
            // Keeps the timer from locking the database in the middle of an import. importFinished
            // starts it again, so each way an import can end has to pass through that method, as
            // importCompleted and importEncounteredError do.
            if (ApplicationDelegate* app = ApplicationDelegate::shared())
                app->stopAutolockTimer();
            // Has to precede the queueing: it sets value, bar and text back to the start and would
            // otherwise wipe out progress the operation had already reported.
            self->showImportSheet();
            self->m_queue->addOperation(operation);
        });
    });
}

QProgressBar* EditWindowImportExport::importProgressIndicator() const {
    return m_importSheet->progressIndicator();
}

QLabel* EditWindowImportExport::importStatusLabel() const {
    return m_importSheet->messageLabel();
}

QPushButton* EditWindowImportExport::importButtonOK() const {
    return m_importSheet->buttonOK();
}

// Clears what the import before it left on the reused sheet. The range is derived again from
// m_importMaximum, which importFinished has put back to 100; an operation with its own count
// changes it later through importProgressShouldUseMaximumValue.
void EditWindowImportExport::showImportSheet() {
    m_importValue = 0;
    importProgressIndicator()->setRange(0, barMaximum(m_importMaximum));
    importProgressIndicator()->setValue(0);
    importStatusLabel()->setText(tr("Importing..."));
    m_importSheet->begin();
}

// Takes the sheet down and touches neither the queue nor the counters, so a running operation goes
// on.
void EditWindowImportExport::dismissImportSheet() {
    m_importSheet->dismiss();
}

void EditWindowImportExport::showImportHelp() {
    URLOpener::desktop().openURL(QUrl(ImportHelpAddress));
}

// The bits name the optional reports that this class implements, one for each of the methods
// importStarted, importIncrementedBy and importProgressShouldUseMaximumValue. Adding or removing
// such a method means changing the mask too.
int EditWindowImportExport::implementedOptionalMethods() const {
    return ImportStarted | ImportIncrementedBy | ImportProgressShouldUseMaximumValue;
}

// A file of no records asks for a maximum of 0, which a bar would draw as busy: it keeps a
// range of one step, full once the import has completed.
int EditWindowImportExport::barMaximum(double maximum) {
    // Fractions are rounded up so that the bar has room for the last part: 12.4 gives 13, 12 stays
    // 12, and 0 becomes 1.
    return std::max(1, int(std::ceil(maximum)));
}

// Pairs with startEndSessionPolling, which importFinished calls at either outcome.
void EditWindowImportExport::importStarted() {
    if (m_document)
        m_document->stopEndSessionPolling();
}

// The exact maximum is kept for the arithmetic, while the bar receives the rounded one. A value
// already counted is not cut down here; that happens at the next increment.
void EditWindowImportExport::importProgressShouldUseMaximumValue(float maximum) {
    m_importMaximum = double(maximum);
    importProgressIndicator()->setMaximum(barMaximum(m_importMaximum));
}

// A bar holds no more than its maximum: steps beyond it leave it full.
void EditWindowImportExport::importIncrementedBy(int steps) {
    // With a maximum of 10 and a value of 8, five more steps give min(13, 10) = 10, and the text
    // changes to the cleaning up message. The equality test below is exact despite the doubles,
    // because std::min returns the maximum itself once it is reached.
    m_importValue = std::min(m_importValue + double(steps), m_importMaximum);
    importProgressIndicator()->setValue(int(m_importValue));
    importStatusLabel()->setText(m_importValue == m_importMaximum ? tr("Cleaning up...") : tr("Importing..."));
}

// Shows the end on the sheet first, then refreshes the lists behind it. The sheet is left up with
// its button.
void EditWindowImportExport::importCompleted() {
    m_importValue = m_importMaximum;
    // Uses the bar's own maximum instead of m_importMaximum: for a file of no records the latter
    // is 0 while the bar ends at 1, and a value of 0 would leave it empty.
    importProgressIndicator()->setValue(importProgressIndicator()->maximum());
    m_importSheet->showOK();
    importStatusLabel()->setText(tr("Import completed"));
    reloadLists();
    // Tested after the reload, because the import may have brought in the first categories. With
    // none, the row would stand for no category.
    if (!m_content->categories().isEmpty())
        m_content->selectCategoryRow(CategoryListRows::FirstCategory);
    importFinished();
}

// The sheet is closed and the timers are running again before anything else is tried. The note is
// written ahead of the alert, so the details are already in the lists when the message appears. No
// separate reload is needed, as saveErrorNote does one.
void EditWindowImportExport::importEncounteredError(const Error& error) {
    dismissImportSheet();
    importFinished();
    // Outside the import's transaction, which has been rolled back.
    saveErrorNote(error);
    MVMacAlertController alert(error.localizedDescription(), error.failureReason(), MVMacAlertController::Warning);
    alert.presentAlert(m_window);
}

void EditWindowImportExport::importFinished() {
    // The timer's own check stops it again when auto-lock is switched off.
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->startAutolockTimer();
    // Like the auto-lock timer above, polling was paused for the import and resumes whether it
    // succeeded or failed.
    startEndSessionPolling();
    // The next import starts from 100; the finished bar stays full while its sheet is up.
    m_importMaximum = 100;
}

// Puts an error on one line. Domain Import, code 3, description Bad file and reason No header
// give: Error Domain=Import Code=3 "Bad file" UserInfo={description=Bad file, failure reason=No
// header}. An empty failure reason is left out, and entries of the user info follow in key order.
QString EditWindowImportExport::standardDescription(const Error& error) {
    QStringList details;
    details << QStringLiteral("description=%1").arg(error.localizedDescription());
    if (!error.failureReason().isEmpty())
        details << QStringLiteral("failure reason=%1").arg(error.failureReason());
    // Held in a local variable so that both iterators of the loop belong to the same map; two
    // calls of userInfo could return two different ones.
    const QVariantMap info = error.userInfo();
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        details << QStringLiteral("%1=%2").arg(it.key(), it.value().toString());
    // The last call replaces two placeholders in one pass, so a percent sign with a digit inside
    // the description is kept as text and not filled in with the details.
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\" UserInfo={%4}")
        .arg(error.domain())
        .arg(error.code())
        .arg(error.localizedDescription(), details.join(QStringLiteral(", ")));
}

// Keeps the error as an entry in the Notes category, so its details remain after the alert is
// closed. The category is looked up under its translated name.
void EditWindowImportExport::saveErrorNote(const Error& error) {
    DMCategoryPtr notes;
    try {
        notes = DMCategory::categoryWithName(tr("Notes"));
        DMEntryPtr note = DMEntry::entryWithNote(standardDescription(error));
        note->setCategory(notes);
        note->save();
    } catch (const DataModelException& failure) {
        // The failure stops here, after being logged, so that importEncounteredError still gets to
        // show its alert about the original error.
        qCWarning(lcMainWindow).noquote() << "Could not record the import error as a note:" << failure.what();
    }
    reloadLists();
    // Null when the lookup itself threw. If a later step such as save failed, the category is
    // known and is selected all the same.
    if (notes)
        m_content->selectCategory(notes);
}

// With a document the reload goes through it, otherwise straight to the content, so callers need
// not know which of the two applies.
void EditWindowImportExport::reloadLists() {
    if (m_document)
        m_document->reloadDocumentData();
    else
        m_content->reloadData();
}

// Also called by the export half after success and failure. Without a document there is nothing to
// poll and the call does nothing.
void EditWindowImportExport::startEndSessionPolling() {
    if (m_document)
        m_document->startEndSessionPolling();
}

// Exports --------------------------------------------------------------------------------

void EditWindowImportExport::showExportOfType(ExportType type) {
    // The flag picks the kind of export: false for entries, and true in showExportImagesOfType for
    // images. It travels through the alert's callbacks down to the choice of the perform method.
    m_export->showExportWarning(false, type);
}

void EditWindowImportExport::showExportImagesOfType(ExportType type) {
    m_export->showExportWarning(true, type);
}

// Enters at the save panel. The warning and the challenge belong to showExportOfType, which is
// where a command starts.
void EditWindowImportExport::performExport(ExportType type) {
    m_export->performExport(type);
}

void EditWindowImportExport::performExportImages(ExportType type) {
    m_export->performExportImages(type);
}

// Gives other callers the selection exactly as an export would write it: read anew, without
// headings and in the list's order.
QList<DMEntryPtr> EditWindowImportExport::sortedSelectedEntries() const {
    return m_export->sortedSelectedEntries();
}

void EditWindowImportExport::showExportHelp() {
    URLOpener::desktop().openURL(QUrl(ExportHelpAddress));
}

// Runs on the operation's report, not when the sheet is shown. exportCompleted and exportFailed
// start the polling again.
void EditWindowImportExport::exportStarted() {
    if (m_document)
        m_document->stopEndSessionPolling();
}

// Creates the sheet if there is none yet, so even asking for it has an effect. The pointer is
// stored in this object, though the export half makes it.
ProgressSheet* EditWindowImportExport::progressSheet() {
    return m_export->progressSheet();
}

void EditWindowImportExport::showProgressSheetWithMessage(const QString& message) {
    m_export->showProgressSheetWithMessage(message);
}

void EditWindowImportExport::updateProgressSheetWithMessage(const QString& message) {
    m_export->updateProgressSheetWithMessage(message);
}

void EditWindowImportExport::finishProgressSheetWithMessage(const QString& message) {
    m_export->finishProgressSheetWithMessage(message);
}

void EditWindowImportExport::dismissProgressSheet() {
    m_export->dismissProgressSheet();
}

// The operations know this object as their delegate, so their reports arrive here and are handed
// on to the export half.
void EditWindowImportExport::exportCompleted() {
    m_export->exportCompleted();
}

// Hands the failure on by reference; the export half copies the reason it needs for its delayed
// alert.
void EditWindowImportExport::exportFailed(const ExportException& exception) {
    m_export->exportFailed(exception);
}
