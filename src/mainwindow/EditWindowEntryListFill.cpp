/*
 * Fills the entry list, either from the selected category row or from search results, and selects
 * an entry in it. Both paths go through setShownEntries, except History, which has its own model
 * call, and results that merely continue the list on show, which are appended. The sort order and
 * the search flag are set before the new entries go in, and the selection is made last because it
 * works on the rows of the new list. The model, the observer and the flags belong to
 * EditWindowContent.
 */
#include "mainwindow/EditWindowEntryListFill.h"

#include "mainwindow/CategoryListRows.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EntryListFetches.h"
#include "platform/foundation/Logging.h"
#include "mainwindow/MainWindowSearch.h"
#include "mainwindow/MainWindowStatistics.h"
#include "mainwindow/ModelObserver.h"
#include "controls/OLEntriesSearchResultsGroupRow.h"
#include "controls/OLTableView.h"

#include <QLabel>

void EditWindowEntryListFill::respondToCategorySelection() {
    const int row = m_content.selectedCategoryRow();
    m_content.setAddButtonAction(row == CategoryListRows::Journal ? QStringLiteral("addNote")
                                                                  : QStringLiteral("addEntry"));
    if (row < 0) {
        // No category row selected: the list is emptied, while the search flag and the sort order
        // stay as they were.
        setShownEntries({}, EntryListMapping::Mode::Normal);
        m_content.selectEntryRow(-1);
        return;
    }
    m_content.m_isSearching = false;
    m_content.m_entryModel.setRealCategorySelected(CategoryListRows::isCategoryRow(row));
    switch (row) {
    case CategoryListRows::Favorites:
        m_content.m_sortOrder = EntrySortOrder::Name;
        setShownEntries(EntryListFetches::favorites(), EntryListMapping::Mode::Normal);
        MainWindowStatistics::report(MainWindowStatistics::ShowFavorites);
        // Raises the counter that the detail pane passes to its touch rule, before the first
        // favourite is selected below: a counter at 3 is 5 by the time that entry is shown.
        m_content.m_ignoreTouchedAt += 2;
        break;
    case CategoryListRows::Recents:
        m_content.m_sortOrder = EntrySortOrder::TouchedDescending;
        setShownEntries(EntryListFetches::recents(), EntryListMapping::Mode::Normal);
        MainWindowStatistics::report(MainWindowStatistics::ShowRecents);
        break;
    case CategoryListRows::Journal:
        // The same order goes to the sort setting and to the fetch, so the two agree.
        m_content.m_sortOrder = m_content.m_journalOrder;
        setShownEntries(EntryListFetches::journal(m_content.m_journalOrder), EntryListMapping::Mode::Normal);
        break;
    case CategoryListRows::History:
        m_content.m_observer->ignoreAll();
        observeShownEntries();
        m_content.m_entryModel.showHistory(EntryListFetches::history());
        break;
    default: {
        const DMCategoryPtr category = m_content.m_categoryModel.categoryAtRow(row);
        if (!category) {
            qCWarning(lcMainWindow, "Out of bounds category index in respondToCategorySelection %li",
                      long(CategoryListRows::categoryIndexForRow(row)));
            return;
        }
        m_content.m_sortOrder = EntrySortOrder::Name;
        setShownEntries(EntryListFetches::categoryEntries(category), EntryListMapping::Mode::Normal);
        selectFirstEntryOrRespond();
        MainWindowStatistics::report(MainWindowStatistics::ShowCategory);
        return;
    }
    }
    selectFirstEntryOrRespond();
}

// History selects its first entry whenever it has one, as the other rows do.
void EditWindowEntryListFill::selectFirstEntryOrRespond() {
    // Headings cannot be selected as entries: if row 0 is a heading and row 1 an entry, row 1 is
    // chosen. A list with no entry row clears the selection.
    for (int row = 0; row < m_content.m_entryModel.rowCount(); ++row)
        if (!m_content.m_entryModel.mapping().isGroupRow(row)) {
            m_content.selectEntryRow(row);
            return;
        }
    m_content.selectEntryRow(-1);
}

void EditWindowEntryListFill::setShownEntries(const QList<DMEntryPtr>& entries, EntryListMapping::Mode mode,
                                              const QStringList& unreadKeys) {
    // The old entries are dropped before the model changes, and the new ones are observed only
    // afterwards, because observeShownEntries reads them from the model.
    m_content.m_observer->ignoreAll();
    m_content.m_entryModel.showEntries(entries, mode, unreadKeys);
    // Row 0 looks like a heading only while it is the "Search Results" row.
    m_content.m_entriesView->setItemDelegateForRow(
        0, mode == EntryListMapping::Mode::Search ? m_content.m_searchResultsRow : nullptr);
    observeShownEntries();
}

// Entries of the History list are not observed; categories always are.
void EditWindowEntryListFill::observeShownEntries() {
    // The categories are added again each time, since ignoreAll dropped them along with the
    // entries.
    for (const DMCategoryPtr& category : m_content.m_categoryModel.categories())
        m_content.m_observer->observe(category);
    if (m_content.m_entryModel.mode() == EntryListMapping::Mode::History)
        return;
    for (const DMEntryPtr& entry : m_content.m_entryModel.mapping().readEntries()) // unread ones when read
        if (entry)
            m_content.m_observer->observe(entry);
}

void EditWindowEntryListFill::showSearchResults(const QList<DMEntryPtr>& results, const QStringList& unreadKeys) {
    m_content.m_isSearching = true;
    // The flag marks the clearing of the category selection as made by the code and not by the
    // user; it must be reset straight after, or later clicks would count as programmatic too.
    m_content.m_programmaticSelection = true;
    m_content.m_categoriesView->clearSelection();
    m_content.m_programmaticSelection = false;
    m_content.m_entryModel.setRealCategorySelected(false);
    m_content.m_sortOrder = EntrySortOrder::FavoritesFirst;
    setShownEntries(results, EntryListMapping::Mode::Search, unreadKeys);
    // Row 0 is the "Search Results" heading, so the first result is row 1. Unread keys have rows
    // as well: no results but 3 unread keys still selects row 1, and only when both lists are
    // empty is it -1.
    m_content.selectEntryRow(results.isEmpty() && unreadKeys.isEmpty() ? -1 : 1);
}

void EditWindowEntryListFill::extendSearchResults(const QList<DMEntryPtr>& results, const QStringList& unreadKeys) {
    const EntryListMapping& mapping = m_content.m_entryModel.mapping();
    const qsizetype shown = mapping.entryCount();
    const auto keyOf = [&](qsizetype i) {
        return i < results.size() ? results.at(i)->key() : unreadKeys.at(i - results.size());
    };
    // Appending is possible only if the rows on show are the start of the new results, in the same
    // order and all read. With A, B on show, the results A, B, C only add C, whereas A, C, B
    // rebuilds the list.
    bool prefix = m_content.m_isSearching && mapping.mode() == EntryListMapping::Mode::Search &&
                  !mapping.hasUnreadRows() && shown <= results.size();
    for (qsizetype i = 0; prefix && i < shown; ++i)
        prefix = mapping.keyAt(i) == keyOf(i);
    if (!prefix) {
        // The key is noted first because showSearchResults moves the selection to the first
        // result. The search for it starts at index 1, as index 0 is already selected by then; if
        // the key is not among the read results, the first one stays selected.
        const QString selected = m_content.m_selectedEntry ? m_content.m_selectedEntry->key() : QString();
        showSearchResults(results, unreadKeys);
        for (qsizetype i = 1; !selected.isEmpty() && i < results.size(); ++i)
            if (results.at(i)->key() == selected)
                m_content.selectEntryRow(mapping.rowForListIndex(int(i)));
        return;
    }
    // Skips what is on show already: with 2 shown and 5 results, the last 3 are appended.
    const QList<DMEntryPtr> more = results.mid(shown);
    m_content.m_programmaticSelection = true;
    m_content.m_entryModel.appendEntries(more, unreadKeys);
    m_content.m_programmaticSelection = false;
    // Only the added entries need observing; those before them have been observed since they were
    // listed, and ignoreAll is not called on this path.
    for (const DMEntryPtr& entry : more)
        m_content.m_observer->observe(entry);
    emit m_content.countForEntriesListChanged(m_content.countForEntriesList());
    m_content.m_entriesCountField->setText(tr("%n item(s)", nullptr, m_content.countForEntriesList()));
}
