/*
 * Loads the lists again and puts back what the user was looking at. Both reload paths note the
 * selected row, category and entry, exchange the categories together with their observers, and
 * then select the category row before the entry, since choosing a category refills the entry list.
 * reloadData can take the categories from the content's source, while the path for outside changes
 * reads the database and also restores the editor's tab, fields and attachments. Renames and
 * favorite changes are handled without a reload, by moving or removing single rows or sorting the
 * list again.
 */
#include "mainwindow/EditWindowContentReload.h"

#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DataModelException.h"
#include "mainwindow/EditWindowContent.h"
#include "platform/foundation/Logging.h"
#include "mainwindow/MainWindowSearch.h"
#include "mainwindow/ModelObserver.h"
#include "attachments/OLAttachmentListModel.h"
#include "attachments/OLAttachmentsTabView.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"
#include "controls/OLTableView.h"

#include <QItemSelection>

QList<DMCategoryPtr> EditWindowContentReload::loadCategories(bool fromSource) const {
    if (fromSource && m_content.m_categorySource)
        return m_content.m_categorySource();
    try {
        return DMCategory::getCategories();
    } catch (const DataModelException& failure) {
        qCWarning(lcMainWindow).noquote() << "Could not load the categories:" << failure.what();
        // Callers cannot tell a failed load from a database without categories; either way the
        // list ends up with none.
        return {};
    }
}

void EditWindowContentReload::setCategories(const QList<DMCategoryPtr>& categories) {
    // The old categories are released while the model still lists them, as they are found only
    // through it.
    for (const DMCategoryPtr& old : m_content.m_categoryModel.categories())
        m_content.m_observer->ignore(old.data());
    m_content.m_categoryModel.setCategories(categories);
    for (const DMCategoryPtr& category : m_content.m_categoryModel.categories())
        m_content.m_observer->observe(category);
}

void EditWindowContentReload::reloadData() {
    m_content.m_reloadingData = true;
    // Row, entry and category are taken before setCategories, because the new rows may no longer
    // match the old selection.
    const int oldRow = m_content.selectedCategoryRow();
    const DMEntryPtr oldEntry = m_content.m_selectedEntry;
    const DMCategoryPtr oldCategory = m_content.selectedCategory();
    setCategories(loadCategories());

    if (oldRow >= 0) {
        int row = oldRow;
        // Only category rows need looking up again. The old category is followed to its new row;
        // if it is gone the first category is taken, and with no categories at all Favorites is.
        // Other rows keep their number.
        if (CategoryListRows::isCategoryRow(oldRow)) {
            if (m_content.categories().isEmpty())
                row = CategoryListRows::Favorites;
            else if (const int found = m_content.m_categoryModel.rowForCategory(oldCategory); found >= 0)
                row = found;
            else
                row = CategoryListRows::FirstCategory;
        }
        m_content.selectCategoryRow(row);
        // The entry decides over the row: if its own category is listed on another row, the
        // selection moves there, even when the old row was not a category.
        if (oldEntry && oldEntry->exists()) {
            const DMCategoryPtr own = oldEntry->category();
            const int ownRow = m_content.m_categoryModel.rowForCategory(own);
            if (ownRow >= 0 && ownRow != m_content.selectedCategoryRow())
                m_content.selectCategoryRow(ownRow);
            m_content.selectEntry(oldEntry);
        }
    } else if (m_content.m_isSearching) {
        // The results are read again; the entry shown before stays selected while it is one.
        m_content.m_search->searchEntriesNow();
        // Checked a second time because running the search may itself have ended the search mode.
        if (m_content.m_isSearching && oldEntry && oldEntry->exists()) {
            oldEntry->load();
            m_content.selectEntry(oldEntry);
        }
    } else if (oldEntry && oldEntry->exists()) {
        oldEntry->load();
        if (const int ownRow = m_content.m_categoryModel.rowForCategory(oldEntry->category()); ownRow >= 0)
            m_content.selectCategoryRow(ownRow);
        m_content.selectEntry(oldEntry);
    } else {
        m_content.selectEntryRow(-1);
    }
    m_content.m_reloadingData = false;
}

void EditWindowContentReload::doReloadAfterOutsideChanges() {
    // What the user was looking at in the entry editor comes back after the reload.
    auto* editor = qobject_cast<OLEntryViewController*>(m_content.m_detailPane->entryEditor());
    const int tab = editor ? editor->selectedTabIndex() : -1;
    // Keys are kept instead of rows or objects, since the reload may reorder the rows and load the
    // records as new objects.
    QStringList selectedFieldKeys;
    if (editor && editor->fieldsView()->selectionModel()) {
        for (const QModelIndex& index : editor->fieldsView()->selectionModel()->selectedRows())
            if (const DMFieldPtr field = editor->fieldsModel()->fieldAtRow(index.row()))
                selectedFieldKeys << field->key();
    }
    OLAttachmentsTabView* attachments = editor ? editor->attachmentsTab() : nullptr;
    QStringList selectedAttachmentKeys;
    if (attachments)
        for (const DMFileAttachmentPtr& attachment : attachments->attachmentsAtRows(attachments->selectedRows()))
            selectedAttachmentKeys << attachment->key();
    // A reload queued by reloadDataLater may arrive after the window was locked, and must not fill
    // the lists then.
    if (m_content.isLocked())
        return;
    if (m_content.m_typesLoader)
        m_content.m_typesLoader();
    reloadAfterOutsideChanges();
    // After the reload another view may be in front, and then there is no entry editor state to
    // put back.
    if (!editor || m_content.m_detailPane->currentView() != DetailPane::View::Entry)
        return;
    if (tab >= 0)
        editor->selectTabViewItem(tab);
    // Keys are gathered only when the attachments tab exists, so the pointer is not null inside
    // this block.
    if (!selectedAttachmentKeys.isEmpty()) {
        QList<int> keptRows;
        for (int row = 0; row < attachments->model()->rowCount(); ++row)
            if (const DMFileAttachmentPtr attachment = attachments->model()->attachmentAt(row);
                attachment && selectedAttachmentKeys.contains(attachment->key()))
                keptRows << row;
        attachments->selectRows(keptRows);
    }
    if (selectedFieldKeys.isEmpty() || !editor->fieldsView()->selectionModel())
        return;
    // The rows are collected first and selected in one call. If two fields were selected and one
    // is gone, only the other is selected again; if both are gone, the selection stays as the
    // reload left it.
    QItemSelection kept;
    for (int row = 0; row < editor->fieldsModel()->rowCount(); ++row) {
        const DMFieldPtr field = editor->fieldsModel()->fieldAtRow(row);
        if (field && selectedFieldKeys.contains(field->key()))
            kept.select(editor->fieldsModel()->index(row, 0), editor->fieldsModel()->index(row, 0));
    }
    if (!kept.isEmpty())
        editor->fieldsView()->selectionModel()->select(kept,
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void EditWindowContentReload::reloadAfterOutsideChanges() {
    const DMEntryPtr oldEntry = m_content.m_selectedEntry;
    const int oldRow = m_content.selectedCategoryRow();
    const DMCategoryPtr oldCategory = m_content.selectedCategory();
    // Changes from outside are read from the database itself.
    setCategories(loadCategories(false));
    if (m_content.m_isSearching) {
        m_content.m_search->searchEntriesNow(); // selects the first result
        if (m_content.m_isSearching && oldEntry && oldEntry->exists()) {
            // Row 0 is the results heading and row 1 the first result, which the search has
            // already selected. So an old entry at row 4 is selected again, while one at row 1, or
            // no longer found (-1), needs nothing.
            if (m_content.rowForRecord(oldEntry) > 1) {
                oldEntry->loadBase();
                m_content.selectEntry(oldEntry);
            }
        }
    } else if (oldEntry && oldEntry->exists()) {
        oldEntry->loadBase();
        // Unlike reloadData, this path keeps a selected row that is not a category, such as
        // Favorites, instead of moving to the entry's own category.
        if (oldRow >= 0 && !CategoryListRows::isCategoryRow(oldRow)) {
            m_content.selectCategoryRow(oldRow);
        } else if (const int ownRow = m_content.m_categoryModel.rowForCategory(oldEntry->category()); ownRow >= 0) {
            m_content.selectCategoryRow(ownRow);
        }
        m_content.selectEntry(oldEntry);
    } else if (const int row = m_content.m_categoryModel.rowForCategory(oldCategory); row >= 0) {
        m_content.selectCategoryRow(row);
    } else {
        // The remembered row is -1 until some row has been selected, which makes this row 0. If
        // the row no longer exists, selectCategoryRow clears the selection.
        m_content.selectCategoryRow(std::max(0, m_content.m_selectedCategoryRow));
    }
    m_content.m_categoriesView->scrollTo(
        m_content.m_categoryModel.index(std::max(0, m_content.selectedCategoryRow()), 0));
}

void EditWindowContentReload::typesDidChange() {
    if (m_content.isLocked())
        return;
    // The shown entries read their fields again, so that they show the changed labels.
    for (const DMEntryPtr& entry : m_content.m_entryModel.mapping().shownEntries())
        entry->loadAssociations();
}

void EditWindowContentReload::entryFavoriteChanged(const DMEntryPtr& entry, bool favorite) {
    if (m_content.selectedCategoryRow() != CategoryListRows::Favorites) {
        // Search results are sorted favorites first, so a change there can move the entry;
        // elsewhere outside Favorites the order does not depend on it.
        if (!m_content.m_isSearching || !m_content.entries().contains(entry))
            return;
        const DMEntryPtr shown = m_content.m_selectedEntry;
        m_content.m_entryModel.sortAll(EntrySortOrder::FavoritesFirst);
        m_content.selectEntry(shown);
        return;
    }
    // In Favorites only an entry that lost its mark is handled; one newly marked is not added
    // here.
    if (favorite || !m_content.entries().contains(entry))
        return;
    // The row has to be read before the removal, after which the entry has none.
    const int row = m_content.m_entryModel.mapping().rowForEntry(entry);
    m_content.removeEntries({entry});
    // The row above takes over: removing row 4 selects row 3, and removing row 0 selects the new
    // row 0. An emptied list selects nothing.
    m_content.selectEntryRow(m_content.entries().isEmpty() ? -1 : std::max(0, row - 1));
}

void EditWindowContentReload::entryRenamed(const DMEntryPtr& entry) {
    if (m_content.selectedCategoryRow() == CategoryListRows::Recents)
        return;
    const bool wasSelected = entry == m_content.m_selectedEntry;
    m_content.m_programmaticSelection = true;
    const int row = m_content.m_entryModel.resort(entry, m_content.m_isSearching ? EntrySortOrder::FavoritesFirst
                                                                                 : m_content.m_sortOrder);
    m_content.m_programmaticSelection = false;
    if (row >= 0 && wasSelected) {
        // The view is set directly, not through selectEntryRow, so the selection handler does not
        // run and the detail pane is not asked to show the same entry again.
        m_content.m_programmaticSelection = true;
        m_content.m_entriesView->selectOnlyRow(row);
        m_content.m_programmaticSelection = false;
        m_content.m_entriesView->scrollTo(m_content.m_entryModel.index(row, 0));
    }
}

void EditWindowContentReload::categoryRenamed(const DMCategoryPtr& category) {
    // Asked before the resort, since the selected category is found through its row and the rows
    // are about to move.
    const bool wasSelected = m_content.selectedCategory() == category;
    m_content.m_programmaticSelection = true;
    const int row = m_content.m_categoryModel.resort(category);
    if (wasSelected && row >= 0)
        m_content.m_categoriesView->selectOnlyRow(row);
    m_content.m_programmaticSelection = false;
    // selectCategoryRow would end an edit and refill the entry list, so it is avoided here and the
    // remembered row is updated by hand.
    if (wasSelected && row >= 0)
        m_content.m_selectedCategoryRow = row;
}
