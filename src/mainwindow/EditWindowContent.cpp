/*
 * Ties the category list, the entry list and the detail pane together through one selection
 * handler, tableViewSelectionDidChange. A category row leads to the fill helper, which handles the
 * entry list, and an entry row to the display helper, which handles the detail pane. Code that
 * moves a selection itself sets m_programmaticSelection around the view calls and, where the panes
 * must follow, runs the handler afterwards. Model changes arrive through the observer and go
 * mostly to the reload helper. The three helpers work directly on this object's private state.
 */
#include "mainwindow/EditWindowContent.h"

#include "util/ApplicationDelegate.h"
#include "mainwindow/BlockingOperation.h"
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMNotifications.h"
#include "mainwindow/EditWindowContentViews.h"
#include "platform/foundation/Logging.h"
#include "editor/MVEntryInfoPanelController.h"
#include "mainwindow/MainWindowSearch.h"
#include "mainwindow/ModelObserver.h"
#include "platform/foundation/NotificationCenter.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLNoteViewController.h"
#include "controls/OLTableView.h"
#include "platform/foundation/UserDefaults.h"

#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

namespace {
// How long the selection of a search result waits before it is stored as the last entry.
constexpr int SelectionSaveDelayMs = 500;
} // namespace

EditWindowContent::EditWindowContent(OLEditingViewController* entryEditor, QObject* parent) : QObject(parent) {
    // Has to come first: the lines below use the split view, progress bar and detail pane that it
    // sets.
    EditWindowContentViews::build(*this, entryEditor);
    m_observer = new ModelObserver(this);
    connect(m_observer, &ModelObserver::favoriteChanged, this,
            [this](const DMEntryPtr& entry, bool favorite) { m_reload.entryFavoriteChanged(entry, favorite); });
    connect(m_observer, &ModelObserver::entryRenamed, this,
            [this](const DMEntryPtr& entry) { m_reload.entryRenamed(entry); });
    connect(m_observer, &ModelObserver::entryAttachmentsChanged, this,
            [this](const DMEntryPtr& entry) { m_entryModel.refreshEntry(entry); });
    connect(m_observer, &ModelObserver::categoryRenamed, this,
            [this](const DMCategoryPtr& category) { m_reload.categoryRenamed(category); });
    m_blocking = new BlockingOperation(m_splitView, m_progressBar, this);
    NotificationCenter::defaultCenter().addObserver(OLTypesDidChangedNotification, nullptr, this,
                                                    [this](const Notification&) { m_reload.typesDidChange(); });
    m_search = new MainWindowSearch(this);
    m_selectionSaveTimer = new QTimer(this);
    m_selectionSaveTimer->setSingleShot(true);
    m_selectionSaveTimer->setInterval(SelectionSaveDelayMs);
    connect(m_selectionSaveTimer, &QTimer::timeout, this, &EditWindowContent::flushEntrySelection);
    connect(m_detailPane->noteEditor(), &OLNoteViewController::clickEditingChanged, this,
            &EditWindowContent::noteClickEditingChanged);
    connect(this, &EditWindowContent::selectionChanged, this,
            [this]() { m_entriesCountField->setText(tr("%n item(s)", nullptr, countForEntriesList())); });
}

EditWindowContent::~EditWindowContent() {
    // A last-entry write still waiting for the timer is made now, as the timer is a child of this
    // object and dies with it.
    flushEntrySelection();
    m_observer->ignoreAll();
    m_detailPane->entryEditor()->setEditingDelegate(nullptr);
    m_detailPane->noteEditor()->setEditingDelegate(nullptr);
    delete m_contentGuard.data();
}

bool EditWindowContent::isLocked() const {
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    return app && app->isLocked();
}

// Selection -----------------------------------------------------------------------------

namespace {
QList<int> selectedRows(const OLTableView* table) {
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model promises no order. Rows returned as 7, 2, 5 become 2, 5, 7, so first()
    // gives the topmost selected row.
    std::sort(rows.begin(), rows.end());
    return rows;
}
} // namespace

int EditWindowContent::selectedCategoryRow() const {
    const QList<int> rows = selectedRows(m_categoriesView);
    return rows.isEmpty() ? -1 : rows.first();
}

int EditWindowContent::selectedEntryRow() const {
    const QList<int> rows = selectedRows(m_entriesView);
    return rows.isEmpty() ? -1 : rows.first();
}

QList<int> EditWindowContent::selectedEntryRows() const {
    return selectedRows(m_entriesView);
}

QList<int> EditWindowContent::selectedCategoryRows() const {
    return selectedRows(m_categoriesView);
}

DMCategoryPtr EditWindowContent::selectedCategory() const {
    const int row = selectedCategoryRow();
    return CategoryListRows::isCategoryRow(row) ? m_categoryModel.categoryAtRow(row) : DMCategoryPtr();
}

void EditWindowContent::selectCategoryRow(int row) {
    // The flag marks the view change as made by code; the handler then runs once, by hand, after
    // the flag is off. It runs even if the row was already selected, so the entry list is filled
    // again. A group row or a row out of range, such as -1, clears the selection.
    m_programmaticSelection = true;
    if (row >= 0 && row < m_categoryModel.rowCount() && !CategoryListRows::isGroupRow(row))
        m_categoriesView->selectOnlyRow(row);
    else
        m_categoriesView->clearSelection();
    m_programmaticSelection = false;
    tableViewSelectionDidChange(true);
}

void EditWindowContent::selectEntryRow(int row) {
    m_programmaticSelection = true;
    // Same pattern as selectCategoryRow: callers pass -1 to select nothing, for instance when the
    // list is empty.
    if (row >= 0 && row < m_entryModel.rowCount() && !m_entryModel.mapping().isGroupRow(row)) {
        m_entriesView->selectOnlyRow(row);
        m_entriesView->scrollTo(m_entryModel.index(row, 0));
    } else {
        m_entriesView->clearSelection();
    }
    m_programmaticSelection = false;
    tableViewSelectionDidChange(false);
}

void EditWindowContent::selectCategory(const DMCategoryPtr& category) {
    const int row = m_categoryModel.rowForCategory(category);
    // A category that is not in the list leaves the current selection alone.
    if (row >= 0)
        selectCategoryRow(row);
}

int EditWindowContent::rowForRecord(const DMEntryPtr& entry) const {
    if (!entry)
        return -1;
    int row = m_entryModel.mapping().rowForEntry(entry);
    if (row < 0) { // the same record, loaded again
        // The loop does not stop at the first match, so if several shown entries had the same key,
        // the last one's row would be returned.
        const QList<DMEntryPtr> shown = shownEntries();
        for (const DMEntryPtr& candidate : shown)
            if (candidate->key() == entry->key())
                row = m_entryModel.mapping().rowForEntry(candidate);
    }
    return row;
}

void EditWindowContent::selectEntry(const DMEntryPtr& entry) {
    if (const int row = rowForRecord(entry); row >= 0)
        selectEntryRow(row);
}

void EditWindowContent::tableViewSelectionDidChange(bool fromCategoryList) {
    const int categoryRow = selectedCategoryRow();
    DMEntryPtr newEntry;
    const int entryRow = selectedEntryRow();
    if (entryRow >= 0 && entryRow < m_entryModel.rowCount())
        newEntry = m_entryModel.mapping().entryAtRow(entryRow);
    // Any category selection ends an edit, but choosing the entry being edited again does not.
    // m_selectedEntry still holds the old entry here and is replaced only further down, so the
    // flag lands on the entry being edited. It is set before endEditing so that it is in place
    // when the edit ends.
    if (m_isEditing && (fromCategoryList || newEntry != m_selectedEntry)) {
        if (m_selectedEntry)
            m_selectedEntry->setEndSessionWhenSaving(true);
        endEditing();
    }
    // Only a real row is reported to the search; -1 means that the list lost its selection, as
    // happens when search results are shown.
    if (fromCategoryList && categoryRow >= 0)
        m_search->categoryRowSelected();
    if (fromCategoryList) {
        // For the heading the entry list stays as it is, and neither signal below is sent.
        if (categoryRow == CategoryListRows::Heading)
            return;
        m_fill.respondToCategorySelection();
        // A cleared selection does not overwrite the remembered row, so reloadAfterOutsideChanges
        // can fall back on it.
        if (categoryRow >= 0)
            m_selectedCategoryRow = categoryRow;
    } else {
        m_selectedEntry = newEntry;
        m_display.respondToEntrySelection();
    }
    emit countForEntriesListChanged(countForEntriesList());
    emit selectionChanged();
}

void EditWindowContent::setAddButtonAction(const QString& action) {
    m_addButtonAction = action;
    m_addEntryButton->setToolTip(action == QLatin1String("addNote") ? tr("Create a new Note")
                                                                    : tr("Create a new Entry"));
}

void EditWindowContent::setEntryInfoPanel(MVEntryInfoPanelController* panel) {
    m_entryInfoPanel = panel;
    if (m_entryInfoPanel)
        m_entryInfoPanel->setEntry(m_selectedEntry);
}

void EditWindowContent::setCanEditEntry(bool on) {
    m_canEditEntry = on;
    emit canEditEntryChanged(on);
}

void EditWindowContent::reloadDataLater() {
    // Queued even when called on the main thread, so the reload runs after the current event.
    // Calls are not merged: each one queues its own reload.
    QMetaObject::invokeMethod(
        this, [this] { m_reload.doReloadAfterOutsideChanges(); }, Qt::QueuedConnection);
}

// The waiting write goes first, before the selected entry is dropped, and observing stops before
// the models are emptied. The selection is cleared without running tableViewSelectionDidChange, so
// m_selectedCategoryRow keeps its value and callers have to signal the change themselves.
void EditWindowContent::drainData() {
    flushEntrySelection();
    m_observer->ignoreAll();
    m_programmaticSelection = true;
    m_categoriesView->clearSelection();
    m_entriesView->clearSelection();
    m_programmaticSelection = false;
    m_categoryModel.setCategories({});
    m_entryModel.clear();
    m_selectedEntry.reset();
    m_detailPane->entryEditor()->drainData();
    m_detailPane->noteEditor()->drainData();
    m_display.showEmptySelectionView();
}

void EditWindowContent::lockWindow() {
    m_ignoreTouchedAt = 0;
    setCanEditEntry(false);
    m_isSearching = false;
    m_searchField->clear(); // no search runs: only edits of the text do
    m_search->reset();
    drainData();
    // Sent here because drainData does not run the selection handler; it also refreshes the count
    // text.
    emit selectionChanged();
}

void EditWindowContent::updateJournalSort() {
    // The new order is stored whichever row is selected, but the list is sorted at once only while
    // Journal is shown. The selection then goes to the top row instead of following the entry it
    // was on.
    m_journalOrder = journalSortOrder(UserDefaults::standard().integerForKey(OLJournalSortPreferenceKey));
    if (selectedCategoryRow() != CategoryListRows::Journal)
        return;
    m_sortOrder = m_journalOrder;
    m_entryModel.sortAll(m_sortOrder);
    selectEntryRow(m_entryModel.rowCount() > 0 ? 0 : -1);
}

// List changes ---------------------------------------------------------------------------

int EditWindowContent::insertCategory(const DMCategoryPtr& category, bool select) {
    const int row = m_categoryModel.insertCategory(category);
    m_observer->observe(category);
    if (select)
        selectCategoryRow(row);
    return row;
}

void EditWindowContent::removeCategories(const QList<DMCategoryPtr>& gone) {
    for (const DMCategoryPtr& category : gone)
        m_observer->ignore(category.data());
    m_programmaticSelection = true;
    m_categoryModel.removeCategoryRows(gone);
    m_programmaticSelection = false;
}

int EditWindowContent::insertEntry(const DMEntryPtr& entry) {
    const int row = m_entryModel.insertEntry(entry, m_sortOrder);
    // Entries added in History mode are not observed, so later changes to them are not passed on
    // from here.
    if (m_entryModel.mode() != EntryListMapping::Mode::History)
        m_observer->observe(entry);
    emit countForEntriesListChanged(countForEntriesList());
    return row;
}

void EditWindowContent::removeEntries(const QList<DMEntryPtr>& gone) {
    for (const DMEntryPtr& entry : gone)
        m_observer->ignore(entry.data());
    // Removing rows can shift the view's selection, and the flag marks that as made by code. The
    // handler does not run and m_selectedEntry is left as it was, so the caller should select a
    // row afterwards, as entryFavoriteChanged does.
    m_programmaticSelection = true;
    m_entryModel.removeEntries(gone);
    m_programmaticSelection = false;
    emit countForEntriesListChanged(countForEntriesList());
}

// Whatever the entry list holds replaces the category's loaded entries, so call this only while
// the list shows that category. During a search no category row is selected and nothing is
// written.
void EditWindowContent::syncCategoryEntries() {
    const int row = selectedCategoryRow();
    if (!CategoryListRows::isCategoryRow(row))
        return;
    if (const DMCategoryPtr category = m_categoryModel.categoryAtRow(row))
        category->setEntries(entries());
    else
        qCWarning(lcMainWindow, "Out of bounds within performRemoveEntriesAtIndexSet (category entries load) %li",
                  long(CategoryListRows::categoryIndexForRow(row)));
}

void EditWindowContent::noteClickEditingChanged(bool on) {
    if (m_detailPane->currentView() != DetailPane::View::Note)
        return;
    m_isEditing = on;
    emit editingChanged(on);
}

// With rows 2 and 3 selected, a click on row 6 gives just 6, while a click on row 3 gives 2 and 3.
// For the category list the result holds view rows; for the entry list each row is turned into its
// list index, so the two must not be mixed.
QList<int> EditWindowContent::targetIndexesForTableView(OLTableView* table) const {
    const QList<int> selected = selectedRows(table);
    QList<int> rows = selected;
    const int clicked = table->clickedRow();
    if (clicked >= 0 && !selected.contains(clicked))
        rows = {clicked};
    if (table != m_entriesView)
        return rows;
    QList<int> indexes;
    for (int row : rows)
        if (row >= 0 && row < m_entryModel.rowCount() && !m_entryModel.mapping().isGroupRow(row))
            indexes.append(m_entryModel.mapping().listIndexForRow(row));
    return indexes;
}

void EditWindowContent::editingViewControllerNeedsEditing(OLEditingViewController* editor) {
    // Only the editor that shows the selected entry can switch editing on, and a request during an
    // edit is ignored.
    if (!m_isEditing && m_selectedEntry && editor->entry() == m_selectedEntry)
        editEntry();
}

void EditWindowContent::editingViewControllerDidFinishSavingEntry(OLEditingViewController* editor,
                                                                  const DMEntryPtr& entry) {
    (void)editor;
    (void)entry;
    m_blocking->finish();
}

// Forwards ------------------------------------------------------------------------------

void EditWindowContent::reloadData() {
    m_reload.reloadData();
}

void EditWindowContent::categoryWasRenamed(const DMCategoryPtr& category) {
    m_reload.categoryRenamed(category);
}

void EditWindowContent::flushEntrySelection() {
    m_display.flushEntrySelection();
}

void EditWindowContent::editEntry() {
    m_display.editEntry();
}

void EditWindowContent::endEditingWithCompletion(std::function<void()> completion) {
    m_display.endEditingWithCompletion(std::move(completion));
}

void EditWindowContent::showSearchResults(const QList<DMEntryPtr>& results, const QStringList& unreadKeys) {
    m_fill.showSearchResults(results, unreadKeys);
}

void EditWindowContent::extendSearchResults(const QList<DMEntryPtr>& results, const QStringList& unreadKeys) {
    m_fill.extendSearchResults(results, unreadKeys);
}
