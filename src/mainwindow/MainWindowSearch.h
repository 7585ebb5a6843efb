#pragma once

#include "SearchRules.h"

#include <QObject>
#include <QString>

class EditWindowContent;
class QAction;
class QMenu;

// The search of the main window: the field's action runs, refreshes or clears a search of
// the whole database, and the scope menu chooses what it looks at. While results are shown
// the category list has no selection; clearing the field brings back the entry selected
// before the search began, or Favorites.
class MainWindowSearch : public QObject {
    Q_OBJECT
public:
    explicit MainWindowSearch(EditWindowContent* content);

    QMenu* scopeMenu() const { return m_scopeMenu; }
    // The scope menu's item with that tag (SearchRules::Scope).
    QAction* scopeItem(int tag) const;
    SearchRules::Scopes scopes() const { return m_scopes; }
    bool canceledSearch() const { return m_canceledSearch; }
    QString selectedGUIDPriorToSearch() const { return m_guidPriorToSearch; }

    // The field's action: runs, refreshes or clears the search from the field's text.
    void searchEntries();
    // Flips the item's state and applies it to its scope (an item of scopeMenu()).
    void toggleSearchScope(QAction* item);
    void activateSearchField();

    // A row of the category list was selected: the earlier entry is no longer wanted.
    void categoryRowSelected() { m_guidPriorToSearch.clear(); }
    // At lock: the state of a new window.
    void reset();

private:
    void runSearch(const QString& text, bool starting);
    void clearSearch();
    void scopeItemToggled(QAction* item);
    // The entry stored as the last one selected, read from the database's preferences.
    static QString lastEntryGUID();

    EditWindowContent* m_content;
    QMenu* m_scopeMenu = nullptr;
    SearchRules::Scopes m_scopes;
    QString m_guidPriorToSearch;
    bool m_canceledSearch = false;
};
