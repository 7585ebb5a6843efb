#pragma once

#include "mainwindow/CategoryListModel.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/EditWindowContentReload.h"
#include "mainwindow/EditWindowDetailDisplay.h"
#include "mainwindow/EditWindowEntryListFill.h"
#include "mainwindow/EntryListModel.h"
#include "mainwindow/EntrySortOrder.h"
#include "editor/OLEditingViewControllerDelegate.h"
#include "util/OLPreferenceKeys.h"

#include <QObject>
#include <QPointer>
#include <functional>

class BlockingOperation;
class MainWindowSearch;
class ModelObserver;
class MVEntryInfoPanelController;
class OLEntriesSearchResultsGroupRow;
class OLTableView;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolButton;
class QWidget;

inline const QString OLSettingLastEntryGUID = QStringLiteral("OLSettingLastEntryGUID");

// The unlocked content of the main window: the category list, the entry list of the
// selected row and the detail pane, with the selection rules that tie them together.
class EditWindowContent : public QObject, public OLEditingViewControllerDelegate {
    Q_OBJECT
public:
    // `entryEditor` may be null: an OLEntryViewController is made then.
    explicit EditWindowContent(OLEditingViewController* entryEditor = nullptr, QObject* parent = nullptr);
    ~EditWindowContent() override;

    QWidget* contentView() const { return m_contentView; }
    OLTableView* categoriesView() const { return m_categoriesView; }
    OLTableView* entriesView() const { return m_entriesView; }
    QLineEdit* searchField() const { return m_searchField; }
    QLabel* entriesCountField() const { return m_entriesCountField; }
    // The add button under the entry list and the command it sends now ("addEntry", or
    // "addNote" while Journal is selected).
    QToolButton* addEntryButton() const { return m_addEntryButton; }
    QString addButtonAction() const { return m_addButtonAction; }
    QSplitter* splitView() const { return m_splitView; }
    DetailPane* detailPane() const { return m_detailPane; }
    CategoryListModel* categoryModel() { return &m_categoryModel; }
    EntryListModel* entryModel() { return &m_entryModel; }
    ModelObserver* modelObserver() const { return m_observer; }
    BlockingOperation* blockingOperation() const { return m_blocking; }
    MainWindowSearch* search() const { return m_search; }

    // The registered application delegate's answer (unlocked without one).
    bool isLocked() const;
    // Where reloadData takes the categories from (the document's loaded categories);
    // all categories of the database by default. The reload after outside changes always
    // reads the database.
    void setCategorySource(std::function<QList<DMCategoryPtr>()> source) { m_categorySource = std::move(source); }
    // What reads the labels again before a reload after outside changes (the document's loadTypes).
    void setTypesLoader(std::function<void()> loader) { m_typesLoader = std::move(loader); }

    // Lists.
    const QList<DMCategoryPtr>& categories() const { return m_categoryModel.categories(); }
    const QList<DMEntryPtr>& entries() const { return m_entryModel.entries(); }
    QList<DMEntryPtr> shownEntries() const { return m_entryModel.mapping().shownEntries(); }
    int countForEntriesList() const { return m_entryModel.mapping().countForEntriesList(); }
    int selectedCategoryRow() const; // the row selected now, -1 for none
    int lastSelectedCategoryRow() const { return m_selectedCategoryRow; }
    int selectedEntryRow() const;
    QList<int> selectedEntryRows() const;
    QList<int> selectedCategoryRows() const;
    DMCategoryPtr selectedCategory() const;
    DMEntryPtr selectedEntry() const { return m_selectedEntry; }
    // The entry information panel follows the selected entry while it exists; not owned.
    void setEntryInfoPanel(MVEntryInfoPanelController* panel);
    EntrySortOrder sortOrder() const { return m_sortOrder; }
    bool canEditEntry() const { return m_canEditEntry; }
    bool isSearching() const { return m_isSearching; }
    void setIsSearching(bool on) { m_isSearching = on; }
    bool isReloadingData() const { return m_reloadingData; }
    int ignoreTouchedAt() const { return m_ignoreTouchedAt; }

    void reloadData();
    // Queued on the main thread after outside changes; callable from any thread.
    void reloadDataLater();
    void selectCategory(const DMCategoryPtr& category);
    void selectEntry(const DMEntryPtr& entry);
    // The entry list's row of the entry, or of a loaded copy of the same record; -1 for none.
    int rowForRecord(const DMEntryPtr& entry) const;
    void selectCategoryRow(int row);
    void selectEntryRow(int row);
    void drainData();
    // The content's part of the lock: counters, search field and lists emptied.
    void lockWindow();
    void updateJournalSort();

    // The search hands its results here (sorted): they replace the entry list under the
    // "Search Results" row and the category list loses its selection.
    // `unreadKeys`: further results after `results`, read when first shown.
    void showSearchResults(const QList<DMEntryPtr>& results, const QStringList& unreadKeys = {});
    // All the results of a search whose first rows are shown: when those rows begin the
    // results, the rest is added after them and the selection stays; else the results
    // replace them, keeping the selected entry selected while it is one of them.
    void extendSearchResults(const QList<DMEntryPtr>& results, const QStringList& unreadKeys = {});

    // Writes the last selected entry now when its write waits (see saveEntrySelection).
    void flushEntrySelection();

    // List changes made by the commands.
    int insertCategory(const DMCategoryPtr& category, bool select = true);
    void removeCategories(const QList<DMCategoryPtr>& gone);
    int insertEntry(const DMEntryPtr& entry);
    void removeEntries(const QList<DMEntryPtr>& gone);
    // Sets the category's loaded entries to the shown list.
    void syncCategoryEntries();
    // A category changed its name while not observed: its row moves to its new place.
    void categoryWasRenamed(const DMCategoryPtr& category);

    // Editing.
    bool isEditing() const { return m_isEditing; }
    void editEntry();
    void endEditingWithCompletion(std::function<void()> completion);
    void endEditing() { endEditingWithCompletion({}); }
    bool dataNeedsReload() const { return m_dataNeedsReload; }
    void setDataNeedsReload(bool on) { m_dataNeedsReload = on; }

    // OLEditingViewControllerDelegate
    void editingViewControllerDidFinishSavingEntry(OLEditingViewController* editor, const DMEntryPtr& entry) override;
    // The window's Edit command switches editing on, so the window and the editor agree.
    void editingViewControllerNeedsEditing(OLEditingViewController* editor) override;

    // The rows a command on `table` acts on: the clicked row when it lies outside the
    // selection, else the selected rows (entry list: list indexes, heading rows left out).
    QList<int> targetIndexesForTableView(OLTableView* table) const;

signals:
    void canEditEntryChanged(bool on);
    void countForEntriesListChanged(int count);
    void editingChanged(bool on);
    void selectionChanged();
    void addButtonTriggered(const QString& action);

private:
    friend class EditWindowContentViews;
    friend class EditWindowContentReload;
    friend class EditWindowDetailDisplay;
    friend class EditWindowEntryListFill;

    void tableViewSelectionDidChange(bool fromCategoryList);
    void setAddButtonAction(const QString& action);
    void setCanEditEntry(bool on);
    void noteClickEditingChanged(bool on);

    CategoryListModel m_categoryModel;
    EntryListModel m_entryModel;
    QWidget* m_contentView = nullptr;
    QPointer<QWidget> m_contentGuard; // the window may delete the view first
    QSplitter* m_splitView = nullptr;
    OLTableView* m_categoriesView = nullptr;
    OLTableView* m_entriesView = nullptr;
    QLineEdit* m_searchField = nullptr;
    QLabel* m_entriesCountField = nullptr;
    QToolButton* m_addEntryButton = nullptr;
    QString m_addButtonAction;
    QProgressBar* m_progressBar = nullptr;
    DetailPane* m_detailPane = nullptr;
    ModelObserver* m_observer = nullptr;
    BlockingOperation* m_blocking = nullptr;
    MainWindowSearch* m_search = nullptr;
    OLEntriesSearchResultsGroupRow* m_searchResultsRow = nullptr;
    QTimer* m_selectionSaveTimer = nullptr;
    QString m_pendingSelectionKey;
    std::function<QList<DMCategoryPtr>()> m_categorySource;
    std::function<void()> m_typesLoader;

    DMEntryPtr m_selectedEntry;
    QPointer<MVEntryInfoPanelController> m_entryInfoPanel;
    int m_selectedCategoryRow = -1;
    int m_ignoreTouchedAt = 0;
    bool m_reloadingData = false;
    bool m_canEditEntry = false;
    bool m_isSearching = false;
    bool m_isEditing = false;
    bool m_dataNeedsReload = false;
    bool m_programmaticSelection = false;
    EntrySortOrder m_sortOrder = EntrySortOrder::Name;
    EntrySortOrder m_journalOrder = EntrySortOrder::CreatedDescending;
    EditWindowContentReload m_reload{*this};
    EditWindowDetailDisplay m_display{*this};
    EditWindowEntryListFill m_fill{*this};
};
