/*
 * Builds the right-click menus of the entry and category lists from two static tables, keeps their
 * items in step with the window's state, and carries out the chosen command. Each action name
 * doubles as the item's object name, which is how validation and execution find the item again.
 * Validation runs when a menu is about to open and once more before a command is performed. Copy,
 * cut, paste and delete go to the table itself, while the other commands go to the content, the
 * entry commands or the controller.
 */
#include "mainwindow/EditWindowController.h"

#include "util/ApplicationDelegate.h"
#include "mainwindow/CategoryListRows.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EntryCommands.h"
#include "mainwindow/MainWindowValidation.h"
#include "controls/OLTableView.h"

#include <QAction>
#include <QMenu>

namespace {
// Titles are stored untranslated, marked for the translation tools, and pass through tr() when the
// menu is built.
struct MenuItem {
    const char* action;
    const char* title;
};

// The lists' context menus; a null action is a separator. The edit commands (copy, cut, paste,
// delete) are the table's own and follow its validation; the others follow the menu rules.
const MenuItem EntryListItems[] = {
    {"editEntry", QT_TRANSLATE_NOOP("EditWindowController", "Edit Entry")},
    {"toggleFavoriteStatus", QT_TRANSLATE_NOOP("EditWindowController", "Favorite")},
    {"moveEntries", QT_TRANSLATE_NOOP("EditWindowController", "Move to Category…")},
    {nullptr, nullptr},
    {"copy", QT_TRANSLATE_NOOP("EditWindowController", "Copy")},
    {"cut", QT_TRANSLATE_NOOP("EditWindowController", "Cut")},
    {"paste", QT_TRANSLATE_NOOP("EditWindowController", "Paste")},
    {nullptr, nullptr},
    {"delete", QT_TRANSLATE_NOOP("EditWindowController", "Delete")},
};
const MenuItem CategoryListItems[] = {
    {"editCategory", QT_TRANSLATE_NOOP("EditWindowController", "Edit Category…")},
    {"addCategory", QT_TRANSLATE_NOOP("EditWindowController", "New Category")},
    {nullptr, nullptr},
    {"copy", QT_TRANSLATE_NOOP("EditWindowController", "Copy")},
    {"paste", QT_TRANSLATE_NOOP("EditWindowController", "Paste")},
    {nullptr, nullptr},
    {"delete", QT_TRANSLATE_NOOP("EditWindowController", "Delete")},
};

// Anything that is not one of the four edit commands maps to Other, which sends it to the menu
// rules in validation and to the name comparisons in execution.
OLTableAction tableAction(const QString& action) {
    if (action == QLatin1String("copy"))
        return OLTableAction::Copy;
    if (action == QLatin1String("cut"))
        return OLTableAction::Cut;
    if (action == QLatin1String("paste"))
        return OLTableAction::Paste;
    if (action == QLatin1String("delete"))
        return OLTableAction::Delete;
    return OLTableAction::Other;
}
} // namespace

void EditWindowController::installContextMenus() {
    // The items are taken by reference to the array, so its length is kept and the loop covers
    // both tables, nine rows for entries and seven for categories, without an end marker.
    auto build = [this](OLTableView* table, const auto& items) {
        auto* menu = new QMenu(table);
        menu->setObjectName(table->objectName() + QStringLiteral("Menu"));
        for (const MenuItem& item : items) {
            if (!item.action) {
                menu->addSeparator();
                continue;
            }
            const QString action = QLatin1String(item.action);
            QAction* entry = menu->addAction(tr(item.title));
            // This name is the key that validateContextMenu reads and performContextCommand
            // searches for; it must stay equal to the action name and must not be translated.
            entry->setObjectName(action);
            entry->setCheckable(action == QLatin1String("toggleFavoriteStatus"));
            connect(entry, &QAction::triggered, this, [this, table, action] { performContextCommand(table, action); });
        }
        connect(menu, &QMenu::aboutToShow, this, [this, table] { validateContextMenu(table); });
        table->setMenu(menu);
    };
    build(m_content->entriesView(), EntryListItems);
    build(m_content->categoriesView(), CategoryListItems);
}

QMenu* EditWindowController::contextMenu(OLTableView* table) const {
    return table ? table->menu() : nullptr;
}

void EditWindowController::validateContextMenu(OLTableView* table) {
    QMenu* menu = contextMenu(table);
    if (!menu)
        return;
    MainWindowState state = mainWindowState();
    // The menu opened on this window's list, over the window: the window is in front.
    state.mainWindowFrontmost = true;
    // A right-click outside the selection acts on the clicked row alone.
    const int clicked = table->clickedRow();
    // Only the local copy of the state changes here, not the list's selection. With row 2 selected
    // and row 5 clicked, the rules see row 5 as the selected category; with row 2 clicked, the
    // state stays as read. A negative clicked row means no row was hit.
    if (table == m_content->categoriesView() && clicked >= 0 && !m_content->selectedCategoryRows().contains(clicked)) {
        state.selectedCategoryRow = clicked;
        state.onlyCategoryRowsSelected = CategoryListRows::isCategoryRow(clicked);
    }
    for (QAction* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        const QString action = item->objectName();
        const OLTableAction edit = tableAction(action);
        // The table decides about its own edit commands, so the window state plays no part for
        // them.
        if (edit != OLTableAction::Other) {
            item->setEnabled(table->validateUserInterfaceItem(edit));
            continue;
        }
        // The application's check takes the name with a trailing colon, so "editEntry" is asked
        // about as "editEntry:". The answer differs per action, so it is written afresh for each
        // item; without an application the value from mainWindowState stays.
        if (ApplicationDelegate* app = ApplicationDelegate::shared())
            state.actionValidDuringSync = app->isValidActionDuringSync(action + QLatin1Char(':'));
        const MenuValidation result = MainWindowValidation::validateMenuItem(action, state);
        item->setEnabled(result.enabled);
        item->setVisible(!result.hidden);
        if (item->isCheckable())
            item->setChecked(result.state == Qt::Checked);
    }
}

// Validates again because the state may have changed since the menu opened, and a command that is
// now disabled is dropped. This also puts the check mark back in line with the rules, since Qt
// flips a checkable action before it emits triggered.
void EditWindowController::performContextCommand(OLTableView* table, const QString& action) {
    validateContextMenu(table);
    const QMenu* menu = contextMenu(table);
    const QAction* item = menu ? menu->findChild<QAction*>(action) : nullptr;
    if (!item || !item->isEnabled())
        return;
    switch (tableAction(action)) {
    case OLTableAction::Copy:
        table->copy(table);
        return;
    case OLTableAction::Cut:
        table->cut(table);
        return;
    case OLTableAction::Paste:
        table->paste(table);
        return;
    case OLTableAction::Delete:
        table->deleteRows(table);
        return;
    default:
        break;
    }
    if (action == QLatin1String("editEntry")) {
        // The clicked entry is edited, selected first when it lies outside the selection.
        const int clicked = table->clickedRow();
        // With rows 1 and 2 selected, a click on row 4 selects row 4 first, while a click on row 2
        // leaves both selected. When no row was clicked, editing starts from the current
        // selection.
        if (clicked >= 0 && !m_content->selectedEntryRows().contains(clicked))
            m_content->selectEntryRow(clicked);
        m_content->editEntry();
    } else if (action == QLatin1String("toggleFavoriteStatus")) {
        toggleFavoriteStatus();
    } else if (action == QLatin1String("moveEntries")) {
        m_commands->moveEntries();
    } else if (action == QLatin1String("editCategory")) {
        m_commands->editCategory();
    } else if (action == QLatin1String("addCategory")) {
        m_commands->addCategory();
    }
}
