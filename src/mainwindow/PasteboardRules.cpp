/*
 * Decides from plain state structs whether an edit command is on and what a drop does. Commands go
 * through validateAction, where a blocking operation turns everything off before the focused table
 * is looked at; paste is passed on to validatePaste.
 */
#include "mainwindow/PasteboardRules.h"

#include "mainwindow/CategoryListRows.h"

#include <algorithm>

bool PasteboardRules::validatePaste(const CommandState& s) {
    if (s.sessionBlocksDatabase)
        return false;
    const bool realCategory = CategoryListRows::isCategoryRow(s.selectedCategoryRow);
    switch (s.table) {
    case Table::Categories:
        // Copied categories need no selected row, while entries need a real category to go into.
        return s.pasteboardHasCategories || (realCategory && s.pasteboardHasEntries);
    case Table::Entries:
        return realCategory && s.pasteboardHasEntries;
    case Table::Other:
        break;
    }
    return false;
}

bool PasteboardRules::validateAction(OLTableAction action, const CommandState& s) {
    if (s.blocking)
        return false;
    switch (action) {
    case OLTableAction::Paste:
        return validatePaste(s);
    case OLTableAction::Copy:
    case OLTableAction::Cut:
    case OLTableAction::Delete:
        if (s.table == Table::Categories) {
            // Categories can be copied or deleted but not cut, and one target that is no category
            // row turns the command off.
            if (action == OLTableAction::Cut)
                return false;
            return !s.targets.isEmpty() &&
                   std::all_of(s.targets.begin(), s.targets.end(), CategoryListRows::isCategoryRow);
        }
        if (s.table == Table::Entries) {
            if (s.targets.isEmpty())
                return false;
            // Copy and delete work in any listing; cut also needs a real category selected.
            return action != OLTableAction::Cut || CategoryListRows::isCategoryRow(s.selectedCategoryRow);
        }
        return false;
    case OLTableAction::SelectAll:
        return s.table == Table::Entries;
    case OLTableAction::Other:
        break;
    }
    return false;
}

Qt::DropAction PasteboardRules::validateDrop(const DropState& s) {
    // Rows count from 0: with a rowCount of 5, row 4 is the last that can take a drop.
    if (!s.onCategoryList || !s.fromEntryList || !s.onRow || s.row < 0 || s.row >= s.rowCount)
        return Qt::IgnoreAction;
    if (s.row == s.selectedEntryCategoryRow)
        return Qt::IgnoreAction;
    if (s.row == CategoryListRows::Favorites || CategoryListRows::isCategoryRow(s.row))
        return Qt::MoveAction;
    return Qt::IgnoreAction;
}
