// The main window's content, made and wired to the window when the window loads.

#include "mainwindow/EditWindowContentWiring.h"

#include "controls/OLTableView.h"
#include "editor/OLEntryViewController.h"
#include "mainwindow/BlockingOperation.h"
#include "mainwindow/CategoryListRows.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/EditWindowImportExport.h"
#include "mainwindow/EntryCommands.h"
#include "mainwindow/MainWindowPasteboard.h"
#include "mainwindow/MainWindowToolbar.h"
#include "mainwindow/MainWindowValidation.h"
#include "mainwindow/EditWindowSync.h"
#include "mainwindow/ToolbarItems.h"
#include "platform/foundation/UserDefaults.h"
#include "util/OLAppStateKeys.h"

#include <QMainWindow>

// Runs from windowDidLoad. The content comes first because the commands, pasteboard, import and
// export, and toolbar are all built on it, and each object exists before its signals are
// connected. The last step validates the toolbar, so its items start out matching the window's
// state instead of waiting for a first signal.
void EditWindowContentWiring::loadContent(EditWindowController& window) {
    window.m_content = std::make_unique<EditWindowContent>();
    EditWindowContent* content = window.m_content.get();
    window.m_commands = new EntryCommands(content, &window);
    window.m_commands->setWindow(window.window());
    window.m_pasteboard = new MainWindowPasteboard(content, window.m_commands, &window);
    window.m_pasteboard->setWindow(window.window());
    window.m_importExport = new EditWindowImportExport(content, window.window(), &window);
    // Passes on a document that was set before the window loaded; one set later reaches the import
    // and export commands through the controller's setDocument.
    window.m_importExport->setDocument(window.m_document);
    QObject::connect(window.m_pasteboard, &MainWindowPasteboard::pasteboardChanged, &window,
                     &EditWindowController::validateToolbar);
    // The user's own toolbar set when there is one, else the default set for the database's age.
    QStringList toolbarItems = UserDefaults::standard().value(EditWindowController::ToolbarItemsKey).toStringList();
    // A missing setting and a stored empty list both read as an empty list, so either one leads to
    // the default set.
    if (toolbarItems.isEmpty())
        toolbarItems = ToolbarItems::defaultItemIdentifiers(UserDefaults::standard().stringForKey(OLSetupVersionKey));
    window.m_toolbar = new MainWindowToolbar(toolbarItems, content->searchField(), window.window());
    window.mainWindow()->addToolBar(window.m_toolbar->toolBar());
    // The sync status sits at the right end of the window's status bar.
    window.m_sync->installStatusButton(window.mainWindow());
    QObject::connect(window.m_toolbar, &MainWindowToolbar::commandTriggered, &window,
                     &EditWindowController::performCommand);
    // Validation depends on the selection, on editing, on the pasteboard and on a running blocking
    // operation, so each of these has its own connection to validateToolbar. A new condition in
    // the rules needs a signal here too, or the toolbar shows a stale state.
    QObject::connect(content, &EditWindowContent::selectionChanged, &window, &EditWindowController::validateToolbar);
    QObject::connect(content, &EditWindowContent::selectionChanged, &window,
                     [&window] { window.m_menus->updateMaskingToolbarItem(); });
    // The content can be built with another kind of entry editor; the cast then gives null and the
    // masking item follows selection changes only.
    if (auto* editor = qobject_cast<OLEntryViewController*>(content->detailPane()->entryEditor()))
        QObject::connect(editor, &OLEntryViewController::showProtectedFieldsChanged, &window,
                         [&window] { window.m_menus->updateMaskingToolbarItem(); });
    QObject::connect(content, &EditWindowContent::editingChanged, &window, &EditWindowController::validateToolbar);
    QObject::connect(content->blockingOperation(), &BlockingOperation::stateChanged, &window,
                     &EditWindowController::validateToolbar);
    QObject::connect(content->entriesView(), &QAbstractItemView::doubleClicked, content,
                     [content]() { content->editEntry(); });
    // A double click on a category opens its sheet.
    QObject::connect(content->categoriesView(), &QAbstractItemView::doubleClicked, &window,
                     [&window](const QModelIndex& index) {
                         // The list can hold rows that are not categories, so the row is checked
                         // first. The same "editCategory" rule that the menus use is then applied
                         // to the state at the time of the click, so a double click cannot open
                         // the sheet when the command is disabled.
                         if (CategoryListRows::isCategoryRow(index.row()) &&
                             MainWindowValidation::validateUserInterfaceItem(QStringLiteral("editCategory"),
                                                                             window.mainWindowState()))
                             window.m_commands->editCategory();
                     });
    // The signal carries the button's current action name, which takes the same route as a toolbar
    // command.
    QObject::connect(content, &EditWindowContent::addButtonTriggered, &window, &EditWindowController::performCommand);
    // Needs m_content to be set, as the menus are attached to its two lists.
    window.m_menus->installContextMenus();
    content->updateJournalSort();
    window.m_screens->setContentView(content->contentView());
    window.validateToolbar();
}
