/*
 * Runs imports and exports from the menu command to the finished database or file with nobody at
 * the screen. ScriptedPrompts answers alerts and file panels from what a test has queued, and
 * RecordingDocument answers the authorisation challenge and counts the calls it gets. A test that
 * uses a Window creates the fixture and the autolock recorder before it, and queues its files and
 * answers before the command that needs them. Completion is awaited with the QTRY macros, while
 * checks that nothing happened come after a short wait.
 */
#include "support/ScriptedPrompts.h"
#include "support/TestFiles.h"
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMSql.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/EditWindowDocument.h"
#include "mainwindow/EditWindowImportExport.h"
#include "mainwindow/ImportExportFilePanels.h"
#include "import/ImportServiceErrorDomain.h"
#include "MainWindowFixture.h"
#include "MainWindowTests.h"
#include "controls/OLTableView.h"
#include "mainwindow/ProgressSheet.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {
// What the user does in the save panel before choosing the file: picks `format` in its pop-up.
std::function<void(QFileDialog*)> inFormat(int format) {
    // The format is captured by value, because the panel is worked long after inFormat() has
    // returned.
    return [format](QFileDialog* panel) {
        auto* button = panel->findChild<QComboBox*>(QStringLiteral("exportFormatButton"));
        // QVERIFY returns from this lambda only, so the test that queued it runs on after a
        // failure here.
        QVERIFY(button);
        // The format number is used directly as the row of the pop-up, so both must keep the same
        // order; savePanelFollowsTheFormat() checks this for two formats.
        button->setCurrentIndex(format);
    };
}

// The document's side: the lists reload from the database, the challenge answers at once.
class RecordingDocument : public EditWindowDocument {
public:
    explicit RecordingDocument(EditWindowController* controller) : m_controller(controller) {}
    QObject* documentObject() override { return nullptr; }
    void reloadDocumentData() override {
        ++reloads;
        m_controller->reloadData();
    }
    void stopEndSessionPolling() override { ++pollingStops; }
    void startEndSessionPolling() override { ++pollingStarts; }
    void challengeAuthorization(QWidget*, std::function<void(const MVAuthorizationResult&)> completion) override {
        // Counting the calls lets a test tell a challenge that was refused from one that was never
        // asked for.
        ++challenges;
        // The completion runs before this method returns, so the caller's next step happens inside
        // its own call.
        completion(MVAuthorizationResult::resultWithStatus(challengeStatus, {}));
    }
    // Read at the moment of the challenge, so a test that wants a refusal sets it before
    // performing the command.
    int challengeStatus = MVAuthorizationResult::Success;
    int reloads = 0;
    int pollingStops = 0;
    int pollingStarts = 0;
    int challenges = 0;

private:
    // Not owned. In Window the controller is declared before the document, so it is built first
    // and outlives it.
    EditWindowController* m_controller;
};

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    // QVERIFY cannot be used in a function that returns a value, and going on with a missing or
    // short file would blame the import for it, so the whole run stops.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test input");
    // The file is closed when the function returns, so its bytes are written out before an import
    // opens the path.
    return path;
}

QByteArray readFile(const QString& path) {
    return TestFiles::readAll(path);
}

// A translation of every text of one context, shown with a mark; other contexts stay English.
class MarkingTranslator : public QTranslator {
public:
    // Only the pointer is kept, so the context has to be a string literal or otherwise outlive the
    // translator.
    explicit MarkingTranslator(const char* context) : m_context(context) {}
    // A QTranslator that has loaded no file reports itself empty, and QCoreApplication announces
    // no language change for an empty one.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        // A null string means "not found", and Qt then falls back to the source text. "Choose
        // LastPass CSV" becomes "[tr] Choose LastPass CSV" under the given context and stays as it
        // is under another.
        return qstrcmp(context, m_context) == 0 ? QStringLiteral("[tr] ") + QString::fromUtf8(sourceText) : QString();
    }

private:
    const char* m_context;
};

QStringList categoryNames(const QList<DMCategoryPtr>& categories) {
    QStringList names;
    for (const DMCategoryPtr& category : categories)
        names << category->name();
    return names;
}

// The window unlocked over a temporary database, with scripted prompts and document.
struct Window {
    // Only the controller's address is handed on here, and the controller, declared first, is
    // already built.
    Window() : document(&controller) {
        bar = new QMenuBar(controller.mainWindow());
        // This menu takes position 0 of the bar, so the File menu that installMenus() adds comes
        // at position 1, where menuItemsFollowTheWindowRules() looks for it.
        bar->addMenu(QStringLiteral("Keyloft"));
        controller.installMenus(bar);
        controller.setDocument(&document);
        // Installed before the content is shown, so no prompt can reach the real screen from then
        // on.
        Prompts::install(&prompts);
        controller.showContentView();
        controller.reloadData();
    }
    // The destructor's body runs before the members are destroyed, so the installed pointer is
    // taken back while the prompts still exist.
    ~Window() { Prompts::install(nullptr); }
    EditWindowImportExport* io() { return controller.importExport(); }

    EditWindowController controller;
    RecordingDocument document;
    ScriptedPrompts prompts;
    QMenuBar* bar = nullptr;
};
} // namespace

// The slots do not build on each other: each makes its own fixture and Window, except
// savePanelFollowsTheFormat(), which needs just a panel.
class ImportExportTests : public QObject {
    Q_OBJECT
private slots:
    void ownCSVImportFillsTheLists() {
        MainWindowFixture db;
        RecordingAutolock app;
        QTemporaryDir files;
        Window w;
        // Finance comes twice and Shop stands before Bank, so the checks below show that a
        // category is made once per name and that both lists come out sorted.
        w.prompts.addFile(writeFile(files, QStringLiteral("own.csv"),
                                    "Entry,Category,Password\nShop,Finance,x\nMail,Personal,hunter2\n"
                                    "Bank,Finance,s3cret\n"));
        // Building the window may already have stopped or started the autolock, so later counts
        // are compared with these and not with zero.
        const int stopsBefore = app.stops;
        const int startsBefore = app.starts;
        w.controller.performMenuCommand(QStringLiteral("showKeyloftImportChooser"));
        QCOMPARE(w.prompts.panelTitles(), QStringList{QStringLiteral("Choose Keyloft CSV")});
        QTRY_COMPARE(w.io()->importStatusLabel()->text(), QStringLiteral("Import completed"));
        QVERIFY(w.io()->importSheet()->isVisible());
        QVERIFY(w.io()->importButtonOK()->isVisible() && w.io()->importButtonOK()->isEnabled());
        // Three data rows: the bar ends full at three.
        QCOMPARE(w.io()->importProgressIndicator()->maximum(), 3);
        QCOMPARE(w.io()->importProgressIndicator()->value(), 3);
        QCOMPARE(categoryNames(w.controller.content()->categories()), (QStringList{"Finance", "Personal"}));
        QCOMPARE(w.controller.content()->selectedCategoryRow(), int(CategoryListRows::FirstCategory));
        QCOMPARE(entryNames(w.controller.content()->entries()), (QStringList{"Bank", "Shop"}));
        QVERIFY(w.controller.content()->selectedEntry());
        // Polling pauses for the import and resumes after it, one stop and one start for the whole
        // run.
        QCOMPARE(w.document.pollingStops, 1);
        QCOMPARE(w.document.pollingStarts, 1);
        QVERIFY(app.stops > stopsBefore);
        QVERIFY(app.starts > startsBefore);
        // The counts alone do not tell which call came last; this shows that the autolock is left
        // running.
        QVERIFY(app.running);
        QVERIFY(w.prompts.answeredTitles().isEmpty());

        // OK closes the sheet; the next import starts from a maximum of 100 again.
        w.io()->importButtonOK()->click();
        QVERIFY(!w.io()->importSheet()->isVisible());
        // A header without data rows gives the import nothing to count, so the earlier maximum of
        // 3 would still be visible if it were not reset.
        w.prompts.addFile(writeFile(files, QStringLiteral("header.csv"), "Entry,Category\n"));
        w.controller.performMenuCommand(QStringLiteral("showCSVImportChooser"));
        // The label may still read "Import completed" from the first import, so the wait is for
        // the second polling start, which only this import can bring.
        QTRY_COMPARE(w.document.pollingStarts, 2);
        QCOMPARE(w.io()->importStatusLabel()->text(), QStringLiteral("Import completed"));
        QCOMPARE(w.io()->importProgressIndicator()->maximum(), 100);
        QCOMPARE(w.io()->importProgressIndicator()->value(), 100);
    }

    // An export without records (an empty Dashlane export) asks for a maximum of 0: the bar
    // never turns busy and ends full.
    void emptyExportEndsWithAFullBar() {
        MainWindowFixture db;
        RecordingAutolock app;
        QTemporaryDir files;
        Window w;
        w.prompts.addFile(writeFile(files, QStringLiteral("empty.json"), "{}"));
        w.controller.performMenuCommand(QStringLiteral("showDashlaneImportChooser"));
        QTRY_COMPARE(w.io()->importStatusLabel()->text(), QStringLiteral("Import completed"));
        QProgressBar* bar = w.io()->importProgressIndicator();
        // QProgressBar shows a busy indicator when its minimum and maximum are both 0, so a
        // maximum of 0 must not be passed on to it unchanged.
        QVERIFY(bar->maximum() > bar->minimum());
        QCOMPARE(bar->value(), bar->maximum());
    }

    // The status follows the bar: "Cleaning up..." once it is full, also for the step
    // that a file's last row adds beyond the maximum.
    void importStatusFollowsTheBar() {
        MainWindowFixture db;
        RecordingAutolock app;
        Window w;
        EditWindowImportExport* io = w.io();
        // No file is read here: the test makes the import's progress calls itself, in the order an
        // import would, to control every step.
        io->showImportSheet();
        io->importProgressShouldUseMaximumValue(3);
        QStringList statuses;
        // With a maximum of 3 the four steps leave the bar at 1, 2, 3 and 3. The text changes at
        // the third step, and the fourth neither moves the bar nor brings "Importing..." back.
        for (int step = 0; step < 4; ++step) {
            io->importIncrementedBy(1);
            statuses << io->importStatusLabel()->text();
        }
        QCOMPARE(statuses, (QStringList{"Importing...", "Importing...", "Cleaning up...", "Cleaning up..."}));
        QCOMPARE(io->importProgressIndicator()->value(), 3);
        // A full bar does not end the import: OK stays hidden until importCompleted() is called.
        QVERIFY(!io->importButtonOK()->isVisible());
        io->importCompleted();
        QVERIFY(io->importButtonOK()->isVisible());
        io->dismissImportSheet();
    }

    void failingImportGivesAlertAndNote() {
        MainWindowFixture db;
        RecordingAutolock app;
        QTemporaryDir files;
        // An existing category shows that the failed import leaves the old data alone and that the
        // selection goes to Notes, not to the category that was there first.
        MainWindowFixture::makeCategory(QStringLiteral("Work"));
        Window w;
        // The header has Entry but no Category column, which is the fault that the note's text
        // must name.
        w.prompts.addFile(writeFile(files, QStringLiteral("bad.csv"), "Entry,Name\nx,y\n"));
        const int startsBefore = app.starts;
        w.controller.performMenuCommand(QStringLiteral("showCSVImportChooser"));
        QTRY_COMPARE(w.prompts.answeredTitles(), QStringList{QStringLiteral("Format error reading import data")});
        QVERIFY(!w.io()->importSheet()->isVisible());
        // Failure has to undo the pause just as success does, or the window would stay without
        // autolock and polling.
        QVERIFY(app.starts > startsBefore);
        QCOMPARE(w.document.pollingStarts, 1);
        // Nothing of the file, only the note that records the error.
        QCOMPARE(MainWindowFixture::rowCount(QStringLiteral("entries")), 1);
        // The Notes category did not exist before; it comes with the note.
        QCOMPARE(categoryNames(w.controller.content()->categories()), (QStringList{"Notes", "Work"}));
        QCOMPARE(w.controller.content()->selectedCategory()->name(), QStringLiteral("Notes"));
        const QList<DMEntryPtr> notes = w.controller.content()->entries();
        QCOMPARE(notes.size(), 1);
        QVERIFY(notes.first()->isNote());
        notes.first()->loadAssociations();
        const QString text = notes.first()->fields().value(0)->value();
        // The note must hold the error's domain, code and reason together, as the alert checked
        // above is known only by its title.
        QVERIFY2(text.contains(ImportServiceErrorDomain) && text.contains(QStringLiteral("Code=1")) &&
                     text.contains(QStringLiteral("Header row must contain a column named Category")),
                 qPrintable(text));
    }

    void cancelledChooserDoesNothing() {
        MainWindowFixture db;
        RecordingAutolock app;
        Window w;
        // No file has been queued, so the panel is answered as if the user had cancelled it.
        w.controller.performMenuCommand(QStringLiteral("showLastPassChooser"));
        QCOMPARE(w.prompts.panelTitles(), QStringList{QStringLiteral("Choose LastPass CSV")});
        QTest::qWait(20);
        QVERIFY(!w.io()->importSheet()->isVisible());
        // Polling is left alone until a file has been chosen, so a cancelled panel needs no
        // matching start.
        QCOMPARE(w.document.pollingStops, 0);
        QCOMPARE(MainWindowFixture::rowCount(QStringLiteral("entries")), 0);
    }

    // The choosers' and the export warnings' tables are marked under the main window's
    // context; their translations are looked up there too.
    void tablesAreTranslatedUnderTheirContext_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("panel"); // a file panel, else the export warning
        QTest::addColumn<QString>("title");
        QTest::newRow("vendor chooser") << QStringLiteral("showLastPassChooser") << true
                                        << QStringLiteral("Choose LastPass CSV");
        QTest::newRow("export warning") << QStringLiteral("showExport") << false
                                        << QStringLiteral("Are you sure you want to export this database?");
        QTest::newRow("images export warning")
            << QStringLiteral("showExportImages") << false
            << QStringLiteral("Are you sure you want to export all images from this database?");
    }
    void tablesAreTranslatedUnderTheirContext() {
        QFETCH(QString, command);
        QFETCH(bool, panel);
        QFETCH(QString, title);
        MainWindowFixture db;
        RecordingAutolock app;
        Window w;
        MarkingTranslator translator("EditWindowController"); // taken out again when it goes
        // The translator goes in once the window stands, so a text fixed at construction and never
        // looked up again would stay unmarked.
        QCoreApplication::installTranslator(&translator);
        // Answer 0 cancels the export at its warning, so no challenge or save panel follows. The
        // chooser row asks no question and leaves the answer unused.
        w.prompts.addAnswer(0);
        w.controller.performMenuCommand(command);
        const QString marked = QStringLiteral("[tr] ") + title;
        // The chooser is asked for before performMenuCommand() returns, so its title can be
        // compared at once; the warning's title has to be waited for.
        if (panel) {
            QCOMPARE(w.prompts.panelTitles(), QStringList{marked});
            return;
        }
        QTRY_COMPARE(w.prompts.answeredTitles(), QStringList{marked});
        const QString shown = w.prompts.answeredAlerts().constFirst().description();
        // The title and the description are looked up separately, so the description needs its own
        // mark.
        QVERIFY2(shown.startsWith(QStringLiteral("[tr] This feature ")), qPrintable(shown));
    }

    void exportNeedsTheWarningAndTheChallenge_data() {
        QTest::addColumn<int>("warningAnswer"); // 0 Cancel, 1 Export
        QTest::addColumn<int>("challengeStatus");
        QTest::addColumn<int>("challenges");
        QTest::addColumn<bool>("written");
        QTest::newRow("authorised") << 1 << int(MVAuthorizationResult::Success) << 1 << true;
        // The challenge is asked for once but refused, so nothing may be written.
        QTest::newRow("challenge cancelled") << 1 << int(MVAuthorizationResult::Cancelled) << 1 << false;
        // The status is Success here, so only the cancelled warning can stop the export, and it
        // must do so before the password is asked for.
        QTest::newRow("warning cancelled") << 0 << int(MVAuthorizationResult::Success) << 0 << false;
    }
    void exportNeedsTheWarningAndTheChallenge() {
        QFETCH(int, warningAnswer);
        QFETCH(int, challengeStatus);
        QFETCH(int, challenges);
        QFETCH(bool, written);
        MainWindowFixture db;
        RecordingAutolock app;
        QTemporaryDir files;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        // The password gives the export a value to find again: the file must hold it in plain
        // text.
        MainWindowFixture::addField(MainWindowFixture::makeEntry(QStringLiteral("Bank"), work),
                                    QStringLiteral("Password"), QStringLiteral("s3cret"));
        Window w;
        w.prompts.addAnswer(warningAnswer);
        w.document.challengeStatus = challengeStatus;
        const QString savePath = files.filePath(QStringLiteral("Keyloft Export.csv"));
        // The path is queued for the refused cases too, so a missing file means that the export
        // stopped and not that it had nowhere to go.
        w.prompts.addFile(savePath, inFormat(ExportFormats::KeyloftCSV));
        w.controller.performMenuCommand(QStringLiteral("showExport"));
        QTRY_COMPARE(w.prompts.answeredTitles(),
                     QStringList{QStringLiteral("Are you sure you want to export this database?")});
        if (written) {
            QTRY_COMPARE(w.io()->progressSheet()->messageLabel()->text(),
                         QStringLiteral("Export completed. Your file is ready."));
            QVERIFY(w.io()->progressSheet()->buttonOK()->isVisible());
            const QByteArray csv = readFile(savePath);
            QVERIFY2(csv.startsWith("Entry,") && csv.contains("Bank") && csv.contains("s3cret"), csv.constData());
            QCOMPARE(w.prompts.panelTitles(), QStringList{QStringLiteral("Export")});
            // The pop-up's choice in the panel is carried back to the controller's side and used
            // for the file.
            QCOMPARE(w.io()->exportFormat(), ExportFormats::KeyloftCSV);
            QCOMPARE(w.document.pollingStops, 1);
            QCOMPARE(w.document.pollingStarts, 1);
        } else {
            // There is no event to wait for when nothing should happen, so a late panel or sheet
            // gets 50 ms to show itself.
            QTest::qWait(50);
            // No panel at all shows that the place to save is asked for only after both the
            // warning and the challenge have passed.
            QVERIFY(w.prompts.panelTitles().isEmpty());
            QVERIFY(!QFile::exists(savePath));
            QVERIFY(!w.io()->progressSheet()->isVisible());
        }
        QCOMPARE(w.document.challenges, challenges);
    }

    // Selected entries go out in the list's order, read again from the database; without a
    // document to ask for the password nothing is exported.
    void selectedEntriesExportInListOrder() {
        MainWindowFixture db;
        RecordingAutolock app;
        QTemporaryDir files;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        // The entries are made out of order, so the sorted list below cannot come from the order
        // of creation.
        for (const char* name : {"gamma", "beta", "Alpha", "delta"})
            MainWindowFixture::makeEntry(QString::fromLatin1(name), work);
        Window w;
        w.controller.selectCategory(work);
        QCOMPARE(entryNames(w.controller.content()->entries()), (QStringList{"Alpha", "beta", "delta", "gamma"}));
        QItemSelectionModel* selection = w.controller.content()->entriesView()->selectionModel();
        // Selecting the category may already have selected an entry, which would otherwise be
        // added to the three chosen rows.
        selection->clearSelection();
        // Rows 3, 0 and 1 are gamma, Alpha and beta. The result must be Alpha, beta, gamma: the
        // list's order, not the order of selection, and without delta in row 2.
        for (int row : {3, 0, 1})
            selection->select(w.controller.content()->entryModel()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(entryNames(w.io()->sortedSelectedEntries()), (QStringList{"Alpha", "beta", "gamma"}));

        w.prompts.addAnswer(1);
        const QString savePath = files.filePath(QStringLiteral("selected.txt"));
        w.prompts.addFile(savePath, inFormat(ExportFormats::PlainText));
        w.controller.performMenuCommand(QStringLiteral("showExportSelectedEntries"));
        QTRY_COMPARE(w.io()->progressSheet()->messageLabel()->text(),
                     QStringLiteral("Export completed. Your file is ready."));
        const QString text = QString::fromUtf8(readFile(savePath));
        const qsizetype alpha = text.indexOf(QStringLiteral("Alpha"));
        const qsizetype beta = text.indexOf(QStringLiteral("beta"));
        const qsizetype gamma = text.indexOf(QStringLiteral("gamma"));
        // indexOf() gives -1 for a missing name, so alpha >= 0 and the rising order together prove
        // that all three names are present.
        QVERIFY2(alpha >= 0 && alpha < beta && beta < gamma && !text.contains(QStringLiteral("delta")),
                 qPrintable(text));

        // The warning is accepted this time, so the missing document is the only thing that can
        // hold the export back.
        w.controller.setDocument(nullptr);
        w.prompts.addAnswer(1);
        // The export above has already asked for one panel, so the count is compared with this one
        // instead of zero.
        const qsizetype panelsBefore = w.prompts.askedPanels().size();
        w.controller.performMenuCommand(QStringLiteral("showExport"));
        QTest::qWait(50);
        QCOMPARE(w.prompts.askedPanels().size(), panelsBefore);
    }

    void failedExportShowsItsReason() {
        MainWindowFixture db;
        RecordingAutolock app;
        Window w;
        // The sheet is opened and the failure reported by direct calls, so no real export has to
        // be made to fail.
        w.io()->showProgressSheetWithMessage(QStringLiteral("Exporting your records..."));
        QVERIFY(w.io()->progressSheet()->isVisible());
        QVERIFY(!w.io()->progressSheet()->buttonOK()->isVisible());
        w.io()->exportFailed(ExportException(ExportException::ExportFailed, QStringLiteral("Disk full")));
        // The progress sheet is already gone when exportFailed() returns; the alert may come
        // later, which is why its title is polled for.
        QVERIFY(!w.io()->progressSheet()->isVisible());
        QCOMPARE(w.document.pollingStarts, 1);
        QTRY_COMPARE(w.prompts.answeredTitles(), QStringList{QStringLiteral("An error occurred during export")});
    }

    void savePanelFollowsTheFormat() {
        SavePanelRequest request;
        request.title = QStringLiteral("Export");
        request.proposedName = QStringLiteral("Keyloft Export");
        request.formatChoice = true;
        request.format = ExportFormats::PlainText;
        // The panel is made without a parent, so the unique_ptr alone deletes it. It is never
        // shown.
        std::unique_ptr<QFileDialog> panel(ImportExportFilePanels::savePanel(nullptr, request));
        QCOMPARE(panel->defaultSuffix(), QStringLiteral("txt"));
        // The proposed name has no suffix; the format adds it, so "Keyloft Export" is offered as
        // "Keyloft Export.txt".
        QVERIFY(panel->selectedFiles().value(0).endsWith(QStringLiteral("Keyloft Export.txt")));
        auto* format = panel->findChild<QComboBox*>(QStringLiteral("exportFormatButton"));
        QVERIFY(format);
        QCOMPARE(format->currentIndex(), int(ExportFormats::PlainText));
        // Changing the pop-up must replace the suffix and not add a second one: "Keyloft
        // Export.txt" becomes "Keyloft Export.csv".
        format->setCurrentIndex(ExportFormats::KeyloftCSV);
        QCOMPARE(ImportExportFilePanels::chosenFormat(panel.get(), -1), int(ExportFormats::KeyloftCSV));
        QCOMPARE(panel->defaultSuffix(), QStringLiteral("csv"));
        QVERIFY(panel->selectedFiles().value(0).endsWith(QStringLiteral("Keyloft Export.csv")));
        // A number outside the known formats gives an empty list.
        QCOMPARE(ExportFormats::fileTypes(7), QStringList());
    }

    void menuItemsFollowTheWindowRules() {
        MainWindowFixture db;
        RecordingAutolock app;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeEntry(QStringLiteral("Bank"), work);
        Window w;
        QCOMPARE(w.bar->actions().at(1)->menu(), w.controller.fileMenu());
        QList<QAction*> items;
        // The File menu's own items are expected to be submenus, so the commands are collected one
        // level down.
        for (QAction* submenu : w.controller.fileMenu()->actions())
            for (QAction* item : submenu->menu()->actions())
                if (!item->isSeparator())
                    items << item;
        QVERIFY(!items.isEmpty());
        // Loading the window may have selected an entry; clearing it puts the commands for
        // selected entries in their disabled state.
        w.controller.content()->selectEntryRow(-1);
        w.controller.validateMenuItems();
        for (QAction* item : items) {
            const bool selectedOnly = item->objectName().startsWith(QStringLiteral("showExportSelectedEntries"));
            // Enabled must be the opposite of selectedOnly: with nothing selected showExport is
            // enabled and showExportSelectedEntries is not.
            QVERIFY2(item->isEnabled() != selectedOnly, qPrintable(item->objectName()));
        }
        // Selecting Work through the controller also leaves an entry selected, which is what
        // enables the command.
        w.controller.selectCategory(work);
        w.controller.validateMenuItems();
        QVERIFY(w.controller.menuAction(QStringLiteral("showExportSelectedEntries"))->isEnabled());

        w.controller.lockWindow();
        // The window and the application's own state are both set to locked before the items are
        // validated again.
        app.locked = true;
        w.controller.validateMenuItems();
        for (QAction* item : items)
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
        // A shortcut reaches a disabled item too: nothing opens.
        w.controller.performMenuCommand(QStringLiteral("showKeyloftImportChooser"));
        w.controller.performMenuCommand(QStringLiteral("showExport"));
        QVERIFY(w.prompts.panelTitles().isEmpty());
        // The export warning comes up late, so its absence can be checked only after a wait,
        // unlike the file panel's.
        QTest::qWait(20);
        QVERIFY(w.prompts.answeredTitles().isEmpty());
    }
};

// The object has no parent, so whoever calls this has to delete it.
QObject* createImportExportTests() {
    return new ImportExportTests;
}

#include "tst_importexport.moc"
