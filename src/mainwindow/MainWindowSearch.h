#pragma once

#include "mainwindow/SearchRules.h"

#include "platform/datamodel/DMEntry.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class EditWindowContent;
class QAction;
class QMenu;

// The search of the main window: the field's action runs, refreshes or clears a search of
// the whole database, and the scope menu chooses what it looks at. While results are shown
// the category list has no selection; clearing the field brings back the entry selected
// before the search began, or Favorites.
//
// In the background mode (the application's) a search runs on a worker thread: its first
// rows are shown as soon as they are found, then all of them. A newer search makes an older
// one stale: a stale search stops at its next statement and its rows are never shown, and of
// the searches typed while one runs only the last one starts.
class MainWindowSearch : public QObject {
    Q_OBJECT
public:
    explicit MainWindowSearch(EditWindowContent* content);
    ~MainWindowSearch() override;

    // Whether windows made from now on search in the background (off: on the calling thread,
    // before searchEntries returns).
    static void setSearchesInBackground(bool on);
    bool searchesInBackground() const { return m_background; }
    // A search is under way in the background.
    bool isRunning() const { return m_running; }

    QMenu* scopeMenu() const { return m_scopeMenu; }
    // The scope menu's item with that tag (SearchRules::Scope).
    QAction* scopeItem(int tag) const;
    SearchRules::Scopes scopes() const { return m_scopes; }
    bool canceledSearch() const { return m_canceledSearch; }
    QString selectedGUIDPriorToSearch() const { return m_guidPriorToSearch; }

    // The field's action: runs, refreshes or clears the search from the field's text.
    void searchEntries();
    // The same, with a search run before it returns even in the background mode: the reloads
    // that keep the shown entry selected among the new results.
    void searchEntriesNow();
    // Flips the item's state and applies it to its scope (an item of scopeMenu()).
    void toggleSearchScope(QAction* item);
    void activateSearchField();

    // A row of the category list was selected: the earlier entry is no longer wanted.
    void categoryRowSelected() { m_guidPriorToSearch.clear(); }
    // At lock: the state of a new window (a running search is stopped and waited for).
    void reset();

signals:
    // The first rows of a search are shown (before the rest, in the background mode).
    void firstRowsShown();
    // All the rows of the latest search are shown.
    void searchFinished();

private:
    struct Shared;
    struct Request {
        QString text;
        SearchRules::Scopes scopes;
        quint64 generation;
    };
    void runSearch(const QString& text, bool starting, bool now);
    void startNext();
    void showRows(quint64 generation, const QList<DMEntryPtr>& rows, const QStringList& unreadKeys, bool all);
    static void runRequest(const std::shared_ptr<Shared>& shared, const Request& request);
    // Makes every search under way stale.
    void cancel();
    void clearSearch();
    void scopeItemToggled(QAction* item);
    // The entry stored as the last one selected, read from the database's preferences.
    static QString lastEntryGUID();

    EditWindowContent* m_content;
    QMenu* m_scopeMenu = nullptr;
    SearchRules::Scopes m_scopes;
    QString m_guidPriorToSearch;
    bool m_canceledSearch = false;
    bool m_background;
    bool m_running = false;
    bool m_firstRowsShown = false;
    bool m_now = false; // searchEntriesNow is under way
    std::optional<Request> m_pending;
    std::shared_ptr<Shared> m_shared;
};
