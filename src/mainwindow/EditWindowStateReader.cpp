// The state the main window's validation rules read, gathered from the window and its content.

#include "mainwindow/EditWindowStateReader.h"

#include "controls/OLTableView.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldsTableView.h"
#include "mainwindow/BlockingOperation.h"
#include "mainwindow/CategoryListRows.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/MainWindowValidation.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/datamodel/DMPasteboard.h"
#include "platform/desktop/NamedPasteboard.h"
#include "util/ApplicationDelegate.h"
#include "util/KeyloftPaths.h"

#include <QApplication>
#include <QStackedWidget>

// Takes a snapshot: nothing here is kept up to date afterwards, so each validation needs a fresh
// read. Fields that are not reached on an early return keep the defaults of MainWindowState.
MainWindowState EditWindowStateReader::read(const EditWindowController& window) {
    MainWindowState state;
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    // Without an application delegate the screen decides: anything but unlocked content counts as
    // locked.
    state.locked = app ? app->isLocked() : !window.m_screens->showingContent();
    state.setupNewDatabase = window.m_screens->setupNewDatabase();
    state.applyingLargeChangeset = window.applyingLargeChangeset();
    state.pasteboardHasContent = NamedPasteboard::withName(KeyloftPaths::applicationIdentifier())
                                     ->canReadType({QStringLiteral("text/plain"), DMPasteboard::EntriesMimeType,
                                                    DMPasteboard::CategoriesMimeType});
    const EditWindowContent* content = window.m_content.get();
    // The lists, the targets and the editor all hang on the content, so without it only the fields
    // set above are filled in.
    if (!content)
        return state;
    state.blocking = content->blockingOperation()->inProgress();
    const QList<int> categoryRows = content->selectedCategoryRows();
    // With several categories selected only the first row of the list is reported; -1 stands for
    // no selection.
    state.selectedCategoryRow = categoryRows.isEmpty() ? -1 : categoryRows.first();
    // The empty check is needed because std::all_of is true for an empty list, which would report
    // category rows with nothing selected.
    state.onlyCategoryRowsSelected = !categoryRows.isEmpty() && std::all_of(categoryRows.begin(), categoryRows.end(),
                                                                            CategoryListRows::isCategoryRow);
    state.entryRowSelected = content->selectedEntryRow() >= 0;
    state.entryRowClicked = content->entriesView()->clickedRow() >= 0;
    state.selectedEntryType = content->selectedEntry() ? content->selectedEntry()->type() : -1;
    state.categoryCount = int(content->categories().size());
    const QList<DMEntryPtr> targets = window.m_menus->targetEntries();
    state.targetEntryCount = int(targets.size());
    // Counted over the same targets as targetEntryCount, so the two can be compared: three targets
    // with two favourites give 3 and 2, a mixed selection.
    state.targetFavoriteCount =
        int(std::count_if(targets.begin(), targets.end(), [](const DMEntryPtr& entry) { return entry->isFavorite(); }));
    state.syncBlocksDatabase = MVSession::sharedSession().shouldBlockDatabaseOperations();
    if (const OLEntryViewController* editor = window.shownEntryEditor()) {
        state.hasSelectedFields = bool(editor->selectedField());
        const QWidget* focused = QApplication::focusWidget();
        // Focus inside the table, such as in a child editor, counts too. The table itself needs
        // its own comparison because isAncestorOf() is false for the widget it is called on.
        state.fieldsTableFocused =
            focused && (focused == editor->fieldsView() || editor->fieldsView()->isAncestorOf(focused));
        const DMFieldPtr target = window.m_menus->magnifyTarget();
        // Both levels are tested: the field must be a non-empty one that is not a note, and the
        // entry that holds it must not be a note either.
        state.magnifiableField = target && !target->isNote() && !target->value().isEmpty() && editor->entry() &&
                                 editor->entry()->type() != DMEntry::EntryTypeNote;
    }
    const QStackedWidget* screens = window.m_screens->stack();
    // With no active window in the application at all, the main window still counts as frontmost;
    // another active window, such as a dialog, makes this false.
    if (const QWidget* shown = screens ? screens->window() : nullptr)
        state.mainWindowFrontmost = shown->isActiveWindow() || !QApplication::activeWindow();
    return state;
}
