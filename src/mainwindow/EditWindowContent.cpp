#include "mainwindow/EditWindowContent.h"

#include "util/ApplicationDelegate.h"
#include "mainwindow/BlockingOperation.h"
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMNotifications.h"
#include "platform/datamodel/DMPreferences.h"
#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DataModelException.h"
#include "mainwindow/EntryListFetches.h"
#include "util/KeyloftPaths.h"
#include "platform/foundation/Logging.h"
#include "editor/MVEntryInfoPanelController.h"
#include "mainwindow/MainWindowSearch.h"
#include "mainwindow/MainWindowStatistics.h"
#include "mainwindow/ModelObserver.h"
#include "platform/foundation/NotificationCenter.h"
#include "controls/OLEntriesSearchResultsGroupRow.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"
#include "attachments/OLAttachmentListModel.h"
#include "attachments/OLAttachmentsTabView.h"
#include "attachments/OLImageViewController.h"
#include "editor/OLNoteViewController.h"
#include "controls/OLTableView.h"
#include "mainwindow/SearchHitHighlight.h"
#include "mainwindow/SplitViewLimits.h"
#include "mainwindow/TouchRule.h"
#include "platform/foundation/UserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// How long the selection of a search result waits before it is stored as the last entry.
constexpr int SelectionSaveDelayMs = 500;

OLTableView* makeList(const QString& name, QWidget* parent) {
    auto* table = new OLTableView(parent);
    table->setObjectName(name);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setShowGrid(false);
    table->horizontalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(24);
    return table;
}
} // namespace

EditWindowContent::EditWindowContent(OLEditingViewController* entryEditor, QObject* parent) : QObject(parent) {
    buildViews(entryEditor);
    m_observer = new ModelObserver(this);
    connect(m_observer, &ModelObserver::favoriteChanged, this, &EditWindowContent::entryFavoriteChanged);
    connect(m_observer, &ModelObserver::entryRenamed, this, &EditWindowContent::entryRenamed);
    connect(m_observer, &ModelObserver::entryAttachmentsChanged, this,
            [this](const DMEntryPtr& entry) { m_entryModel.refreshEntry(entry); });
    connect(m_observer, &ModelObserver::categoryRenamed, this, &EditWindowContent::categoryRenamed);
    m_blocking = new BlockingOperation(m_splitView, m_progressBar, this);
    NotificationCenter::defaultCenter().addObserver(OLTypesDidChangedNotification, nullptr, this,
                                                    [this](const Notification&) { typesDidChange(); });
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
    flushEntrySelection();
    m_observer->ignoreAll();
    m_detailPane->entryEditor()->setEditingDelegate(nullptr);
    m_detailPane->noteEditor()->setEditingDelegate(nullptr);
    delete m_contentGuard.data();
}

void EditWindowContent::buildViews(OLEditingViewController* entryEditor) {
    m_contentView = new QWidget;
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_contentGuard = m_contentView;
    m_searchField = new QLineEdit(m_contentView);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(tr("Search"));
    m_searchField->setClearButtonEnabled(true);

    m_splitView = new QSplitter(Qt::Horizontal, m_contentView);
    m_splitView->setObjectName(QStringLiteral("splitView"));
    m_categoriesView = makeList(QStringLiteral("categoriesView"), m_splitView);
    m_categoriesView->setModel(&m_categoryModel);

    auto* entriesPanel = new QWidget(m_splitView);
    entriesPanel->setObjectName(QStringLiteral("splitViewEntriesPanel"));
    m_entriesView = makeList(QStringLiteral("entriesView"), entriesPanel);
    m_entriesView->setModel(&m_entryModel);
    m_searchResultsRow = new OLEntriesSearchResultsGroupRow(m_entriesView);
    m_entriesCountField = new QLabel(entriesPanel);
    m_entriesCountField->setObjectName(QStringLiteral("entriesCountField"));
    m_entriesCountField->setAlignment(Qt::AlignCenter);
    // Under the list: its count and the button that adds to it (an entry, or a note in Journal).
    m_addEntryButton = new QToolButton(entriesPanel);
    m_addEntryButton->setObjectName(QStringLiteral("addEntryButton"));
    m_addEntryButton->setText(QStringLiteral("+"));
    m_addEntryButton->setAutoRaise(true);
    m_addEntryButton->setFocusPolicy(Qt::StrongFocus);
    setAddButtonAction(QStringLiteral("addEntry"));
    connect(m_addEntryButton, &QToolButton::clicked, this, [this] { emit addButtonTriggered(m_addButtonAction); });
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(4, 0, 4, 0);
    footer->addWidget(m_addEntryButton);
    footer->addWidget(m_entriesCountField, 1);
    footer->addSpacing(m_addEntryButton->sizeHint().width());
    auto* entriesLayout = new QVBoxLayout(entriesPanel);
    entriesLayout->setContentsMargins(0, 0, 0, 0);
    entriesLayout->addWidget(m_entriesView, 1);
    entriesLayout->addLayout(footer);

    if (!entryEditor)
        entryEditor = new OLEntryViewController;
    m_detailPane = new DetailPane(entryEditor, new OLNoteViewController, m_splitView);
    m_splitView->addWidget(m_categoriesView);
    m_splitView->addWidget(entriesPanel);
    m_splitView->addWidget(m_detailPane);
    m_splitView->setChildrenCollapsible(false);
    for (int pane = 0; pane < m_splitView->count(); ++pane)
        m_splitView->widget(pane)->setMinimumWidth(SplitViewLimits::minimumWidth(pane));
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 0);
    m_splitView->setStretchFactor(2, 1);
    m_splitView->setSizes({180, 260, 520});

    m_progressBar = new QProgressBar(m_contentView);
    m_progressBar->setObjectName(QStringLiteral("largeOperationProgressBar"));
    m_progressBar->setTextVisible(false);
    m_progressBar->setMaximumHeight(6);
    m_progressBar->hide();

    auto* layout = new QVBoxLayout(m_contentView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_splitView, 1);
    layout->addWidget(m_progressBar);

    connect(m_categoriesView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this]() {
        if (!m_programmaticSelection)
            tableViewSelectionDidChange(true);
    });
    connect(m_entriesView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this]() {
        if (!m_programmaticSelection)
            tableViewSelectionDidChange(false);
    });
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
    m_programmaticSelection = true;
    if (row >= 0 && row < m_categoryModel.rowCount() && !CategoryListRows::isGroupRow(row))
        m_categoriesView->selectRow(row);
    else
        m_categoriesView->clearSelection();
    m_programmaticSelection = false;
    tableViewSelectionDidChange(true);
}

void EditWindowContent::selectEntryRow(int row) {
    m_programmaticSelection = true;
    if (row >= 0 && row < m_entryModel.rowCount() && !m_entryModel.mapping().isGroupRow(row)) {
        m_entriesView->selectRow(row);
        m_entriesView->scrollTo(m_entryModel.index(row, 0));
    } else {
        m_entriesView->clearSelection();
    }
    m_programmaticSelection = false;
    tableViewSelectionDidChange(false);
}

void EditWindowContent::selectCategory(const DMCategoryPtr& category) {
    const int row = m_categoryModel.rowForCategory(category);
    if (row >= 0)
        selectCategoryRow(row);
}

int EditWindowContent::rowForRecord(const DMEntryPtr& entry) const {
    if (!entry)
        return -1;
    int row = m_entryModel.mapping().rowForEntry(entry);
    if (row < 0) { // the same record, loaded again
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
    if (m_isEditing && (fromCategoryList || newEntry != m_selectedEntry)) {
        if (m_selectedEntry)
            m_selectedEntry->setEndSessionWhenSaving(true);
        endEditing();
    }
    if (fromCategoryList && categoryRow >= 0)
        m_search->categoryRowSelected();
    if (fromCategoryList) {
        if (categoryRow == CategoryListRows::Heading)
            return;
        respondToCategorySelection();
        if (categoryRow >= 0)
            m_selectedCategoryRow = categoryRow;
    } else {
        m_selectedEntry = newEntry;
        respondToEntrySelection();
    }
    emit countForEntriesListChanged(countForEntriesList());
    emit selectionChanged();
}

void EditWindowContent::setAddButtonAction(const QString& action) {
    m_addButtonAction = action;
    m_addEntryButton->setToolTip(action == QLatin1String("addNote") ? tr("Create a new Note")
                                                                    : tr("Create a new Entry"));
}

void EditWindowContent::respondToCategorySelection() {
    const int row = selectedCategoryRow();
    setAddButtonAction(row == CategoryListRows::Journal ? QStringLiteral("addNote") : QStringLiteral("addEntry"));
    if (row < 0) {
        setShownEntries({}, EntryListMapping::Mode::Normal);
        selectEntryRow(-1);
        return;
    }
    m_isSearching = false;
    m_entryModel.setRealCategorySelected(CategoryListRows::isCategoryRow(row));
    switch (row) {
    case CategoryListRows::Favorites:
        m_sortOrder = EntrySortOrder::Name;
        setShownEntries(EntryListFetches::favorites(), EntryListMapping::Mode::Normal);
        MainWindowStatistics::report(MainWindowStatistics::ShowFavorites);
        m_ignoreTouchedAt += 2;
        break;
    case CategoryListRows::Recents:
        m_sortOrder = EntrySortOrder::TouchedDescending;
        setShownEntries(EntryListFetches::recents(), EntryListMapping::Mode::Normal);
        MainWindowStatistics::report(MainWindowStatistics::ShowRecents);
        break;
    case CategoryListRows::Journal:
        m_sortOrder = m_journalOrder;
        setShownEntries(EntryListFetches::journal(m_journalOrder), EntryListMapping::Mode::Normal);
        break;
    case CategoryListRows::History:
        m_observer->ignoreAll();
        observeShownEntries();
        m_entryModel.showHistory(EntryListFetches::history());
        break;
    default: {
        const DMCategoryPtr category = m_categoryModel.categoryAtRow(row);
        if (!category) {
            qCWarning(lcMainWindow, "Out of bounds category index in respondToCategorySelection %li",
                      long(CategoryListRows::categoryIndexForRow(row)));
            return;
        }
        m_sortOrder = EntrySortOrder::Name;
        setShownEntries(EntryListFetches::categoryEntries(category), EntryListMapping::Mode::Normal);
        selectFirstEntryOrRespond();
        MainWindowStatistics::report(MainWindowStatistics::ShowCategory);
        return;
    }
    }
    selectFirstEntryOrRespond();
}

// History selects its first entry whenever it has one, as the other rows do.
void EditWindowContent::selectFirstEntryOrRespond() {
    for (int row = 0; row < m_entryModel.rowCount(); ++row)
        if (!m_entryModel.mapping().isGroupRow(row)) {
            selectEntryRow(row);
            return;
        }
    selectEntryRow(-1);
}

void EditWindowContent::setShownEntries(const QList<DMEntryPtr>& entries, EntryListMapping::Mode mode,
                                        const QStringList& unreadKeys) {
    m_observer->ignoreAll();
    m_entryModel.showEntries(entries, mode, unreadKeys);
    // Row 0 looks like a heading only while it is the "Search Results" row.
    m_entriesView->setItemDelegateForRow(0, mode == EntryListMapping::Mode::Search ? m_searchResultsRow : nullptr);
    observeShownEntries();
}

// Entries of the History list are not observed; categories always are.
void EditWindowContent::observeShownEntries() {
    for (const DMCategoryPtr& category : m_categoryModel.categories())
        m_observer->observe(category);
    if (m_entryModel.mode() == EntryListMapping::Mode::History)
        return;
    for (const DMEntryPtr& entry : m_entryModel.mapping().readEntries()) // unread ones when read
        if (entry)
            m_observer->observe(entry);
}

void EditWindowContent::showSearchResults(const QList<DMEntryPtr>& results, const QStringList& unreadKeys) {
    m_isSearching = true;
    m_programmaticSelection = true;
    m_categoriesView->clearSelection();
    m_programmaticSelection = false;
    m_entryModel.setRealCategorySelected(false);
    m_sortOrder = EntrySortOrder::FavoritesFirst;
    setShownEntries(results, EntryListMapping::Mode::Search, unreadKeys);
    selectEntryRow(results.isEmpty() && unreadKeys.isEmpty() ? -1 : 1);
}

void EditWindowContent::extendSearchResults(const QList<DMEntryPtr>& results, const QStringList& unreadKeys) {
    const EntryListMapping& mapping = m_entryModel.mapping();
    const qsizetype shown = mapping.entryCount();
    const auto keyOf = [&](qsizetype i) {
        return i < results.size() ? results.at(i)->key() : unreadKeys.at(i - results.size());
    };
    bool prefix = m_isSearching && mapping.mode() == EntryListMapping::Mode::Search && !mapping.hasUnreadRows() &&
                  shown <= results.size();
    for (qsizetype i = 0; prefix && i < shown; ++i)
        prefix = mapping.keyAt(i) == keyOf(i);
    if (!prefix) {
        const QString selected = m_selectedEntry ? m_selectedEntry->key() : QString();
        showSearchResults(results, unreadKeys);
        for (qsizetype i = 1; !selected.isEmpty() && i < results.size(); ++i)
            if (results.at(i)->key() == selected)
                selectEntryRow(mapping.rowForListIndex(int(i)));
        return;
    }
    const QList<DMEntryPtr> more = results.mid(shown);
    m_programmaticSelection = true;
    m_entryModel.appendEntries(more, unreadKeys);
    m_programmaticSelection = false;
    for (const DMEntryPtr& entry : more)
        m_observer->observe(entry);
    emit countForEntriesListChanged(countForEntriesList());
    m_entriesCountField->setText(tr("%n item(s)", nullptr, countForEntriesList()));
}

void EditWindowContent::setEntryInfoPanel(MVEntryInfoPanelController* panel) {
    m_entryInfoPanel = panel;
    if (m_entryInfoPanel)
        m_entryInfoPanel->setEntry(m_selectedEntry);
}

void EditWindowContent::respondToEntrySelection() {
    const int row = selectedEntryRow();
    DMEntryPtr entry;
    if (row >= 0) {
        entry = m_entryModel.mapping().entryAtRow(row, "respondToEntrySelection");
        if (!entry && !m_entryModel.mapping().isGroupRow(row))
            qCWarning(lcMainWindow, "Out of bounds index in respondToEntrySelection %li", long(row));
    }
    if (!entry) {
        m_selectedEntry.reset();
        if (m_entryInfoPanel)
            m_entryInfoPanel->setEntry({});
        showEmptySelectionView();
        setCanEditEntry(false);
        return;
    }
    m_selectedEntry = entry;
    if (m_isSearching)
        m_observer->observe(entry); // a result read when it was first shown
    try {
        if (!entry->loadedAssociations())
            entry->loadAssociations();
    } catch (const DataModelException& failure) {
        qCWarning(lcMainWindow).noquote() << "Could not load the selected entry:" << failure.what();
    }
    switch (entry->type()) {
    case DMEntry::EntryTypeNote:
        showNoteView(entry);
        break;
    case DMEntry::EntryTypeImage:
        showImageView(entry);
        break;
    default:
        showEntryView(entry);
        break;
    }
    if (m_entryInfoPanel)
        m_entryInfoPanel->setEntry(entry);
    saveEntrySelection(entry);
    setCanEditEntry(true);
    m_entriesView->scrollTo(m_entryModel.index(row, 0));
    if (entry->isFavorite() && selectedCategoryRow() == CategoryListRows::Favorites)
        MainWindowStatistics::report(MainWindowStatistics::ShowFavoriteEntry);
    if (m_isSearching)
        highlightSearchHit(entry);
}

void EditWindowContent::recordTouchIfWanted(const DMEntryPtr& entry, bool image) {
    QWidget* focus = QApplication::focusWidget();
    TouchState state;
    state.reloadingData = m_reloadingData;
    state.shownSinceUnlock = m_ignoreTouchedAt;
    state.categoryRow = selectedCategoryRow();
    state.firstResponderIsButton = qobject_cast<QAbstractButton*>(focus) != nullptr;
    state.firstResponderIsSearchField = focus == m_searchField;
    state.imageEntry = image;
    if (shouldRecordTouch(state)) {
        try {
            entry->updateTouchedHistory();
        } catch (const DataModelException& failure) {
            qCWarning(lcMainWindow).noquote() << "Could not record a look at an entry:" << failure.what();
        }
    }
    ++m_ignoreTouchedAt;
}

void EditWindowContent::showEntryView(const DMEntryPtr& entry) {
    OLEditingViewController* editor = m_detailPane->entryEditor();
    editor->setEntry(entry);
    editor->setEditingDelegate(this);
    recordTouchIfWanted(entry, false);
    m_detailPane->showEntryView();
    if (auto* full = qobject_cast<OLEntryViewController*>(editor)) {
        full->setShowProtectedFields(false);
        full->updateView();
        if (full->fieldsView()->model() && full->fieldsView()->model()->rowCount() > 0)
            full->fieldsView()->selectRow(0);
        full->setShowProtectedFields(false);
    }
}

void EditWindowContent::showNoteView(const DMEntryPtr& entry) {
    m_detailPane->entryEditor()->setEntry({});
    OLNoteViewController* editor = m_detailPane->noteEditor();
    editor->setEntry(entry);
    editor->setEditingDelegate(this);
    recordTouchIfWanted(entry, false);
    m_detailPane->showNoteView();
    // A search that matched inside the note shows its first match there.
    const DMFieldPtr note = entry ? entry->noteField() : DMFieldPtr();
    const QString searched = m_searchField ? m_searchField->text().trimmed() : QString();
    if (note && !searched.isEmpty() && note->value().contains(searched, Qt::CaseInsensitive))
        editor->showSearchHit(searched);
}

void EditWindowContent::stopEditingImage() {
    OLImageViewController* viewer = m_detailPane->imageViewController();
    if (!viewer->isEditing())
        return;
    viewer->stopEditing();
    // The viewer changes the picture; the window stores it once editing ends.
    const DMFileAttachmentPtr picture = viewer->attachment();
    if (!picture || !picture->isDirty())
        return;
    try {
        picture->setEndSessionWhenSaving(true);
        picture->save();
    } catch (const DataModelException& failure) {
        qCWarning(lcMainWindow).noquote() << "Could not save the changed picture:" << failure.what();
    }
    viewer->undoStack()->clear();
}

void EditWindowContent::showImageView(const DMEntryPtr& entry) {
    recordTouchIfWanted(entry, true);
    m_detailPane->showImageView(entry);
}

void EditWindowContent::showEmptySelectionView() {
    m_detailPane->showEmptySelectionView();
}

// One row for the application's scope, written in one transaction; a failure is logged
// and the selection carries on.
void EditWindowContent::saveEntrySelection(const DMEntryPtr& entry) {
    if (m_isSearching) {
        m_pendingSelectionKey = entry->key();
        m_selectionSaveTimer->start();
        return;
    }
    m_selectionSaveTimer->stop();
    m_pendingSelectionKey.clear();
    writeEntrySelection(entry->key());
}

void EditWindowContent::flushEntrySelection() {
    m_selectionSaveTimer->stop();
    if (!m_pendingSelectionKey.isEmpty())
        writeEntrySelection(std::exchange(m_pendingSelectionKey, QString()));
}

void EditWindowContent::writeEntrySelection(const QString& key) {
    SealbaseManager* database = DMSql::database();
    if (!database || !database->isOpen())
        return;
    DMPreferences preferences(database);
    if (!preferences.setValue(KeyloftPaths::applicationIdentifier(), OLSettingLastEntryGUID, key))
        qCWarning(lcMainWindow) << "Could not store the last selected entry";
}

void EditWindowContent::setCanEditEntry(bool on) {
    m_canEditEntry = on;
    emit canEditEntryChanged(on);
}

// Reloads -------------------------------------------------------------------------------

QList<DMCategoryPtr> EditWindowContent::loadCategories(bool fromSource) const {
    if (fromSource && m_categorySource)
        return m_categorySource();
    try {
        return DMCategory::getCategories();
    } catch (const DataModelException& failure) {
        qCWarning(lcMainWindow).noquote() << "Could not load the categories:" << failure.what();
        return {};
    }
}

void EditWindowContent::setCategories(const QList<DMCategoryPtr>& categories) {
    for (const DMCategoryPtr& old : m_categoryModel.categories())
        m_observer->ignore(old.data());
    m_categoryModel.setCategories(categories);
    for (const DMCategoryPtr& category : m_categoryModel.categories())
        m_observer->observe(category);
}

void EditWindowContent::reloadData() {
    m_reloadingData = true;
    const int oldRow = selectedCategoryRow();
    const DMEntryPtr oldEntry = m_selectedEntry;
    const DMCategoryPtr oldCategory = selectedCategory();
    setCategories(loadCategories());

    if (oldRow >= 0) {
        int row = oldRow;
        if (CategoryListRows::isCategoryRow(oldRow)) {
            if (categories().isEmpty())
                row = CategoryListRows::Favorites;
            else if (const int found = m_categoryModel.rowForCategory(oldCategory); found >= 0)
                row = found;
            else
                row = CategoryListRows::FirstCategory;
        }
        selectCategoryRow(row);
        if (oldEntry && oldEntry->exists()) {
            const DMCategoryPtr own = oldEntry->category();
            const int ownRow = m_categoryModel.rowForCategory(own);
            if (ownRow >= 0 && ownRow != selectedCategoryRow())
                selectCategoryRow(ownRow);
            selectEntry(oldEntry);
        }
    } else if (m_isSearching) {
        // The results are read again; the entry shown before stays selected while it is one.
        m_search->searchEntriesNow();
        if (m_isSearching && oldEntry && oldEntry->exists()) {
            oldEntry->load();
            selectEntry(oldEntry);
        }
    } else if (oldEntry && oldEntry->exists()) {
        oldEntry->load();
        if (const int ownRow = m_categoryModel.rowForCategory(oldEntry->category()); ownRow >= 0)
            selectCategoryRow(ownRow);
        selectEntry(oldEntry);
    } else {
        selectEntryRow(-1);
    }
    m_reloadingData = false;
}

void EditWindowContent::reloadDataLater() {
    QMetaObject::invokeMethod(this, &EditWindowContent::doReloadAfterOutsideChanges, Qt::QueuedConnection);
}

void EditWindowContent::doReloadAfterOutsideChanges() {
    // What the user was looking at in the entry editor comes back after the reload.
    auto* editor = qobject_cast<OLEntryViewController*>(m_detailPane->entryEditor());
    const int tab = editor ? editor->selectedTabIndex() : -1;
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
    if (isLocked())
        return;
    if (m_typesLoader)
        m_typesLoader();
    reloadAfterOutsideChanges();
    if (!editor || m_detailPane->currentView() != DetailPane::View::Entry)
        return;
    if (tab >= 0)
        editor->selectTabViewItem(tab);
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

void EditWindowContent::reloadAfterOutsideChanges() {
    const DMEntryPtr oldEntry = m_selectedEntry;
    const int oldRow = selectedCategoryRow();
    const DMCategoryPtr oldCategory = selectedCategory();
    // Changes from outside are read from the database itself.
    setCategories(loadCategories(false));
    if (m_isSearching) {
        m_search->searchEntriesNow(); // selects the first result
        if (m_isSearching && oldEntry && oldEntry->exists()) {
            if (rowForRecord(oldEntry) > 1) {
                oldEntry->loadBase();
                selectEntry(oldEntry);
            }
        }
    } else if (oldEntry && oldEntry->exists()) {
        oldEntry->loadBase();
        if (oldRow >= 0 && !CategoryListRows::isCategoryRow(oldRow)) {
            selectCategoryRow(oldRow);
        } else if (const int ownRow = m_categoryModel.rowForCategory(oldEntry->category()); ownRow >= 0) {
            selectCategoryRow(ownRow);
        }
        selectEntry(oldEntry);
    } else if (const int row = m_categoryModel.rowForCategory(oldCategory); row >= 0) {
        selectCategoryRow(row);
    } else {
        selectCategoryRow(std::max(0, m_selectedCategoryRow));
    }
    m_categoriesView->scrollTo(m_categoryModel.index(std::max(0, selectedCategoryRow()), 0));
}

void EditWindowContent::typesDidChange() {
    if (isLocked())
        return;
    // The shown entries read their fields again, so that they show the changed labels.
    for (const DMEntryPtr& entry : m_entryModel.mapping().shownEntries())
        entry->loadAssociations();
}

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
    showEmptySelectionView();
}

void EditWindowContent::lockWindow() {
    m_ignoreTouchedAt = 0;
    setCanEditEntry(false);
    m_isSearching = false;
    m_searchField->clear(); // no search runs: only edits of the text do
    m_search->reset();
    drainData();
    emit selectionChanged();
}

void EditWindowContent::updateJournalSort() {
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
    if (m_entryModel.mode() != EntryListMapping::Mode::History)
        m_observer->observe(entry);
    emit countForEntriesListChanged(countForEntriesList());
    return row;
}

void EditWindowContent::removeEntries(const QList<DMEntryPtr>& gone) {
    for (const DMEntryPtr& entry : gone)
        m_observer->ignore(entry.data());
    m_programmaticSelection = true;
    m_entryModel.removeEntries(gone);
    m_programmaticSelection = false;
    emit countForEntriesListChanged(countForEntriesList());
}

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

// Observed changes -----------------------------------------------------------------------

void EditWindowContent::entryFavoriteChanged(const DMEntryPtr& entry, bool favorite) {
    if (selectedCategoryRow() != CategoryListRows::Favorites) {
        if (!m_isSearching || !entries().contains(entry))
            return;
        const DMEntryPtr shown = m_selectedEntry;
        m_entryModel.sortAll(EntrySortOrder::FavoritesFirst);
        selectEntry(shown);
        return;
    }
    if (favorite || !entries().contains(entry))
        return;
    const int row = m_entryModel.mapping().rowForEntry(entry);
    removeEntries({entry});
    selectEntryRow(entries().isEmpty() ? -1 : std::max(0, row - 1));
}

void EditWindowContent::entryRenamed(const DMEntryPtr& entry) {
    if (selectedCategoryRow() == CategoryListRows::Recents)
        return;
    const bool wasSelected = entry == m_selectedEntry;
    m_programmaticSelection = true;
    const int row = m_entryModel.resort(entry, m_isSearching ? EntrySortOrder::FavoritesFirst : m_sortOrder);
    m_programmaticSelection = false;
    if (row >= 0 && wasSelected) {
        m_programmaticSelection = true;
        m_entriesView->selectRow(row);
        m_programmaticSelection = false;
        m_entriesView->scrollTo(m_entryModel.index(row, 0));
    }
}

void EditWindowContent::categoryRenamed(const DMCategoryPtr& category) {
    const bool wasSelected = selectedCategory() == category;
    m_programmaticSelection = true;
    const int row = m_categoryModel.resort(category);
    if (wasSelected && row >= 0)
        m_categoriesView->selectRow(row);
    m_programmaticSelection = false;
    if (wasSelected && row >= 0)
        m_selectedCategoryRow = row;
}

void EditWindowContent::noteClickEditingChanged(bool on) {
    if (m_detailPane->currentView() != DetailPane::View::Note)
        return;
    m_isEditing = on;
    emit editingChanged(on);
}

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

void EditWindowContent::highlightSearchHit(const DMEntryPtr& entry) {
    const int index = entry->firstIndexMatchOfFieldLikeText(m_searchField->text());
    const SearchRules::Scopes scopes = m_search->scopes();
    const bool fieldHit = index >= 0 && index < entry->fields().size() && (scopes.fields || scopes.labels);
    if (entry->isNote())
        return; // the note editor marks its own matches
    auto* editor = qobject_cast<OLEntryViewController*>(m_detailPane->entryEditor());
    if (editor)
        SearchHitHighlight::flash(editor, editor->fieldsView(), editor->nameField(), fieldHit ? index : -1);
}

// Editing --------------------------------------------------------------------------------

void EditWindowContent::editEntry() {
    if (m_isEditing)
        m_blocking->start();
    const DMEntryPtr entry = m_selectedEntry;
    if (!entry) {
        m_blocking->finish();
        emit selectionChanged();
        return;
    }
    m_isEditing = !m_isEditing;
    emit editingChanged(m_isEditing);
    OLEditingViewController* editor = entry->isNote()
                                          ? static_cast<OLEditingViewController*>(m_detailPane->noteEditor())
                                          : m_detailPane->entryEditor();
    if (entry->type() == DMEntry::EntryTypeImage) {
        if (m_isEditing)
            m_detailPane->imageViewController()->startEditing();
        else
            stopEditingImage();
        m_blocking->finish();
    } else if (m_isEditing) {
        editor->startEditing();
        MainWindowStatistics::report(entry->isNote() ? MainWindowStatistics::EditNote
                                                     : MainWindowStatistics::EditEntry);
    } else {
        editor->stopEditing(); // its save report finishes the blocking operation
        if (m_dataNeedsReload) {
            m_dataNeedsReload = false;
            reloadDataLater();
        }
    }
    emit selectionChanged();
}

void EditWindowContent::editingViewControllerNeedsEditing(OLEditingViewController* editor) {
    if (!m_isEditing && m_selectedEntry && editor->entry() == m_selectedEntry)
        editEntry();
}

void EditWindowContent::endEditingWithCompletion(std::function<void()> completion) {
    m_blocking->start();
    m_isEditing = false;
    if (m_dataNeedsReload) {
        m_dataNeedsReload = false;
        reloadDataLater();
    }
    const DMEntryPtr entry = m_selectedEntry;
    bool editorSaves = false;
    if (entry && entry->type() == DMEntry::EntryTypeImage)
        stopEditingImage();
    if (entry && entry->type() == DMEntry::EntryTypeEntry && m_detailPane->entryEditor()->isEditing()) {
        editorSaves = true;
        m_detailPane->entryEditor()->stopEditing();
    } else if (entry && entry->isNote() && m_detailPane->noteEditor()->isEditing()) {
        editorSaves = true;
        m_detailPane->noteEditor()->endEditingWithCompletion(std::move(completion));
        completion = {};
    }
    if (!editorSaves)
        m_blocking->finish();
    if (completion)
        completion();
    emit editingChanged(false);
    emit selectionChanged();
}

void EditWindowContent::editingViewControllerDidFinishSavingEntry(OLEditingViewController* editor,
                                                                  const DMEntryPtr& entry) {
    (void)editor;
    (void)entry;
    m_blocking->finish();
}
