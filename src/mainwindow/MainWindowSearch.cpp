#include "MainWindowSearch.h"

#include "CategoryListRows.h"
#include "DMPreferences.h"
#include "DMSql.h"
#include "DataModelException.h"
#include "EditWindowContent.h"
#include "KeyloftPaths.h"
#include "Logging.h"
#include "OLTableView.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>

MainWindowSearch::MainWindowSearch(EditWindowContent* content) : QObject(content), m_content(content) {
    QLineEdit* field = m_content->searchField();
    m_scopeMenu = new QMenu(field);
    m_scopeMenu->setObjectName(QStringLiteral("searchScopeMenu"));
    const std::pair<int, QString> items[] = {{SearchRules::Names, tr("Entry Names")},
                                             {SearchRules::FieldValues, tr("Field Values")},
                                             {SearchRules::Labels, tr("Labels")}};
    for (const auto& [tag, title] : items) {
        QAction* item = m_scopeMenu->addAction(title);
        item->setData(tag);
        item->setCheckable(true);
        // A menu click flips the state itself; the scope follows it.
        connect(item, &QAction::triggered, this, [this, item]() { scopeItemToggled(item); });
    }
    scopeItem(SearchRules::Names)->setChecked(m_scopes.names);
    scopeItem(SearchRules::FieldValues)->setChecked(m_scopes.fields);
    scopeItem(SearchRules::Labels)->setChecked(m_scopes.labels);
    QAction* scopeButton = field->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    scopeButton->setObjectName(QStringLiteral("searchScopeButton"));
    scopeButton->setToolTip(tr("Search"));
    connect(scopeButton, &QAction::triggered, this,
            [this, field]() { m_scopeMenu->popup(field->mapToGlobal(field->rect().bottomLeft())); });
    // Typing and the clear button edit the text; code that sets it (the lock) runs no search.
    connect(field, &QLineEdit::textEdited, this, &MainWindowSearch::searchEntries);
    connect(field, &QLineEdit::returnPressed, this, &MainWindowSearch::searchEntries);
}

QAction* MainWindowSearch::scopeItem(int tag) const {
    for (QAction* item : m_scopeMenu->actions())
        if (item->data().toInt() == tag)
            return item;
    return nullptr;
}

void MainWindowSearch::searchEntries() {
    const QString text = m_content->searchField()->text();
    const bool starting = !m_content->isSearching();
    const SearchRules::Step step = SearchRules::step(m_content->isSearching(), m_canceledSearch, !text.isEmpty());
    m_canceledSearch = step.canceledSearch;
    switch (step.action) {
    case SearchRules::Action::Beep:
        QApplication::beep();
        break;
    case SearchRules::Action::Nothing:
        break;
    case SearchRules::Action::Run:
        runSearch(text, starting);
        break;
    case SearchRules::Action::Clear:
        clearSearch();
        break;
    }
}

void MainWindowSearch::runSearch(const QString& text, bool starting) {
    // Taken when the search begins only: each typed letter searches again and selects a
    // result, which must not become the entry to come back to.
    if (starting && m_guidPriorToSearch.isEmpty())
        m_guidPriorToSearch = lastEntryGUID();
    QList<DMEntryPtr> results;
    try {
        // The record layer binds the text as a parameter.
        results = DMEntry::searchEntriesForStringByFavorite(text, m_scopes.names, m_scopes.fields, m_scopes.labels);
    } catch (const DataModelException& failure) {
        qCWarning(lcMainWindow).noquote() << "Could not search the entries:" << failure.what();
    }
    sortEntries(results, EntrySortOrder::FavoritesFirst);
    m_content->showSearchResults(results);
    QWidget::setTabOrder(m_content->searchField(), m_content->entriesView());
}

void MainWindowSearch::clearSearch() {
    const QString guid = std::exchange(m_guidPriorToSearch, QString());
    DMEntryPtr entry;
    DMCategoryPtr category;
    if (!guid.isEmpty()) {
        try {
            entry = DMEntry::entryWithKey(guid);
            category = entry ? entry->category() : DMCategoryPtr();
        } catch (const DataModelException& failure) {
            qCWarning(lcMainWindow).noquote()
                << "Could not load the entry selected before the search:" << failure.what();
        }
    }
    if (category && m_content->categoryModel()->rowForCategory(category) >= 0) {
        m_content->setIsSearching(false);
        m_content->selectCategory(category);
        m_content->selectEntry(entry);
    } else {
        // No earlier entry, or one that is gone: Favorites, whose selection ends the search.
        m_content->selectCategoryRow(CategoryListRows::Favorites);
    }
    QWidget::setTabOrder(m_content->searchField(), m_content->categoriesView());
}

void MainWindowSearch::toggleSearchScope(QAction* item) {
    if (!item)
        return;
    item->setChecked(!item->isChecked());
    scopeItemToggled(item);
}

void MainWindowSearch::scopeItemToggled(QAction* item) {
    m_scopes = SearchRules::toggled(m_scopes, item->data().toInt(), item->isChecked());
    scopeItem(SearchRules::Names)->setChecked(m_scopes.names);
    scopeItem(SearchRules::FieldValues)->setChecked(m_scopes.fields);
    if (!m_content->searchField()->text().isEmpty())
        searchEntries();
}

void MainWindowSearch::activateSearchField() {
    m_content->searchField()->setFocus(Qt::OtherFocusReason);
}

void MainWindowSearch::reset() {
    m_guidPriorToSearch.clear();
    m_canceledSearch = false;
}

QString MainWindowSearch::lastEntryGUID() {
    SealbaseManager* database = DMSql::database();
    if (!database || !database->isOpen())
        return {};
    const QVariant value = DMPreferences(database).value(KeyloftPaths::applicationIdentifier(), OLSettingLastEntryGUID);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}
