/*
 * Turns selection requests into calls on the window controller or on its content, which is asked
 * for again on each call.
 */
#include "document/EditWindowSelectionTarget.h"

#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"

void EditWindowSelectionTarget::selectCategoryRow(int row) {
    m_controller->content()->selectCategoryRow(row);
}

// Looks at the entries shown now, not at the whole database.
bool EditWindowSelectionTarget::entryListIsEmpty() const {
    return m_controller->content()->shownEntries().isEmpty();
}

void EditWindowSelectionTarget::selectCategory(const QSharedPointer<DMCategory>& category) {
    m_controller->selectCategory(category);
}

void EditWindowSelectionTarget::selectEntry(const QSharedPointer<DMEntry>& entry) {
    m_controller->selectEntry(entry);
}

// Does nothing without a selected entry, so a caller has to select one first.
void EditWindowSelectionTarget::editEntry() {
    EditWindowContent* content = m_controller->content();
    // The content's command toggles: an entry already in editing stays in it.
    if (content->selectedEntry() && !content->isEditing())
        content->editEntry();
}

void EditWindowSelectionTarget::reloadData() {
    m_controller->reloadData();
}
