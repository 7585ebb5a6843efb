/*
 * Turns the search field's text and the chosen scopes into rows of the entries list. searchEntries
 * asks SearchRules::step what to do; runSearch numbers the request and either runs it at once or
 * leaves it in m_pending for startNext, which gives it to a pool thread. runRequest does the
 * queries under runMutex and passes the rows to showRows, which drops those of an outdated
 * generation. The worker keeps Shared alive by its own pointer and reaches the window only through
 * owner, under ownerMutex. clearSearch ends the search and brings back the earlier selection.
 */
#include "mainwindow/MainWindowSearch.h"

#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMPreferences.h"
#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DataModelException.h"
#include "mainwindow/EditWindowContent.h"
#include "util/KeyloftPaths.h"
#include "platform/foundation/Logging.h"
#include "controls/OLTableView.h"

#include "mainwindow/SearchRanking.h"
#include "mainwindow/MainWindowStatistics.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
std::atomic<bool> g_background{false};
} // namespace

// What the window and its worker share; the worker may outlive the window.
struct MainWindowSearch::Shared {
    // Guards owner from the worker's test of it until its call is posted; the destructor takes it
    // to set owner to null.
    std::mutex ownerMutex;
    MainWindowSearch* owner = nullptr; // null once the window is gone
    // Raised by each new request and each cancel, and compared by the run: once request 5 is made,
    // the run of request 4 is stale.
    std::atomic<quint64> generation{0};
    // Set by reset and consumed by the next run, so the ranking itself is touched only under
    // runMutex.
    std::atomic<bool> rankingOutdated{false};
    std::mutex runMutex; // held by the run under way; the ranking is its alone
    SearchRanking ranking;
};

void MainWindowSearch::setSearchesInBackground(bool on) {
    g_background = on;
}

MainWindowSearch::MainWindowSearch(EditWindowContent* content)
    : QObject(content), m_content(content), m_background(g_background), m_shared(std::make_shared<Shared>()) {
    m_shared->owner = this;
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
    // setChecked does not emit triggered, so setting the first marks starts no search.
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

// Finds the item by the tag kept in its data; null for a tag the menu does not have.
QAction* MainWindowSearch::scopeItem(int tag) const {
    for (QAction* item : m_scopeMenu->actions())
        if (item->data().toInt() == tag)
            return item;
    return nullptr;
}

void MainWindowSearch::searchEntries() {
    const QString text = m_content->searchField()->text();
    // Read before the action below, which can change whether a search is shown.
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
        runSearch(text, starting, m_now);
        break;
    case SearchRules::Action::Clear:
        clearSearch();
        break;
    }
}

void MainWindowSearch::searchEntriesNow() {
    // The flag stays set while showRows runs inside this call, so that showRows does not take
    // these rows for the end of a worker's run that is still to report.
    m_now = true;
    searchEntries();
    m_now = false;
}

MainWindowSearch::~MainWindowSearch() {
    {
        // This lock must be released before the wait on runMutex below: the worker takes
        // ownerMutex while it holds runMutex, so holding both here could block the two threads for
        // good.
        std::lock_guard lock(m_shared->ownerMutex);
        m_shared->owner = nullptr;
    }
    cancel();
    std::lock_guard wait(m_shared->runMutex); // the worker is done with the database
}

void MainWindowSearch::cancel() {
    ++m_shared->generation;
    m_pending.reset();
}

void MainWindowSearch::runSearch(const QString& text, bool starting, bool now) {
    // Taken when the search begins only: each typed letter searches again and selects a
    // result, which must not become the entry to come back to.
    if (starting && m_guidPriorToSearch.isEmpty()) {
        // The flush comes first because lastEntryGUID reads the stored preference, not the
        // selection in the list.
        m_content->flushEntrySelection();
        m_guidPriorToSearch = lastEntryGUID();
    }
    // The request has its own copy of text and scopes, so later typing or scope clicks do not
    // reach a run under way. Taking the next generation makes all earlier requests stale.
    const Request request{text, m_scopes, ++m_shared->generation};
    m_firstRowsShown = false;
    if (!m_background || now) {
        m_pending.reset(); // older texts are stale; a run under way stops at its next statement
        // Waits on runMutex until a worker's run has ended, then searches and shows the rows
        // before it returns.
        runRequest(m_shared, request);
        return;
    }
    // Replaces a request that has not started. If "a" is running when "ab" and then "abc" are
    // typed, "ab" is overwritten here and "abc" starts when the run of "a" reports its end.
    m_pending = request;
    if (!m_running)
        startNext();
}

void MainWindowSearch::startNext() {
    if (!m_pending)
        return;
    const Request request = *std::exchange(m_pending, std::nullopt);
    // Stays true until the run's last rows arrive in showRows, which keeps this window to one
    // worker run at a time.
    m_running = true;
    QThreadPool::globalInstance()->start([shared = m_shared, request]() { runRequest(shared, request); });
}

// The run of one request, on the worker (background) or the calling thread. Rows made on the
// worker move to the main thread before they are handed over.
void MainWindowSearch::runRequest(const std::shared_ptr<Shared>& shared, const Request& request) {
    // Held to the end of the run, and on the calling thread that includes showRows and the slots
    // it reaches. The mutex is not recursive, so nothing called from there may run a search at
    // once or call reset.
    std::lock_guard running(shared->runMutex);
    QThread* const mainThread = QCoreApplication::instance()->thread();
    const bool onWorker = QThread::currentThread() != mainThread;
    const auto wanted = [&shared, &request]() { return shared->generation == request.generation; };
    const auto hand = [&](QList<DMEntryPtr> rows, QStringList unread, bool all) {
        if (!onWorker) {
            if (MainWindowSearch* owner = shared->owner)
                owner->showRows(request.generation, rows, unread, all);
            return;
        }
        // moveToThread has to be called from the thread the object lives in, so the worker moves
        // the records before it posts them. The fields, their types, the attachments and the
        // category are separate objects and are moved one by one, but only where the associations
        // are loaded.
        for (const DMEntryPtr& entry : rows) {
            entry->moveToThread(mainThread);
            if (!entry->loadedAssociations())
                continue;
            for (const DMFieldPtr& field : entry->fields()) {
                field->moveToThread(mainThread);
                if (field->type())
                    field->type()->moveToThread(mainThread);
            }
            for (const DMFileAttachmentPtr& attachment : entry->attachments())
                attachment->moveToThread(mainThread);
            if (const DMCategoryPtr category = entry->category())
                category->moveToThread(mainThread);
        }
        // With the lock held, the window cannot be destroyed between the test and the post. A call
        // already posted is dropped by Qt when its receiver is destroyed.
        std::lock_guard lock(shared->ownerMutex);
        if (MainWindowSearch* owner = shared->owner)
            QMetaObject::invokeMethod(
                owner,
                [owner, generation = request.generation, rows = std::move(rows), unread = std::move(unread), all]() {
                    owner->showRows(generation, rows, unread, all);
                },
                Qt::QueuedConnection);
    };
    if (shared->rankingOutdated.exchange(false))
        shared->ranking.invalidate();
    QList<DMEntryPtr> all;
    try {
        QList<DMEntryPtr> first;
        // Early rows are of use only from a worker; on the calling thread the full result follows
        // before anything could be painted.
        if (onWorker && wanted()) {
            first = shared->ranking.firstRows(request.text, request.scopes, SearchRanking::FirstRowsCount, wanted);
            if (!first.isEmpty() && wanted())
                hand(first, {}, false);
        }
        // The record layer binds the text as a parameter.
        if (wanted())
            all = shared->ranking.allRows(request.text, request.scopes, first);
    } catch (const DataModelException& failure) {
        // A failed search goes on with an empty result, so the window still gets the final call
        // that ends the run.
        qCWarning(lcMainWindow).noquote() << "Could not search the entries:" << failure.what();
        all.clear();
    }
    // Past the first screens only the keys travel: the list reads a record when it shows it.
    QStringList unread;
    // A result of ReadRowsCount + 5 records is passed on as ReadRowsCount records and five keys,
    // in the same order.
    if (all.size() > SearchRanking::ReadRowsCount) {
        unread.reserve(all.size() - SearchRanking::ReadRowsCount);
        // Copies, made after the records: the records' memory is then free as a whole.
        for (qsizetype i = SearchRanking::ReadRowsCount; i < all.size(); ++i) {
            const QString key = all.at(i)->key();
            unread << QString(key.constData(), key.size());
        }
        all.resize(SearchRanking::ReadRowsCount);
    }
#ifdef __GLIBC__
    if (onWorker)
        malloc_trim(0); // the records of the whole search were freed here: give the memory back
#endif
    hand(std::move(all), std::move(unread), true); // also ends the run for the window
}

void MainWindowSearch::showRows(quint64 generation, const QList<DMEntryPtr>& rows, const QStringList& unreadKeys,
                                bool all) {
    // Only the final rows of a worker's run end it. This comes before the generation test because
    // a stale run must also clear m_running and let the pending request start.
    if (all && m_background && QThread::currentThread() == thread() && m_running && !m_now) {
        m_running = false;
        startNext();
    }
    if (generation != m_shared->generation || (!all && m_firstRowsShown))
        return;
    if (!all) {
        m_firstRowsShown = true;
        m_content->showSearchResults(rows);
        emit firstRowsShown();
    } else {
        // After early rows the list is extended, not replaced. Without them, as in a run on the
        // calling thread, this is the first display and firstRowsShown is emitted here, so it
        // comes once for each search shown.
        if (m_firstRowsShown)
            m_content->extendSearchResults(rows, unreadKeys);
        else
            m_content->showSearchResults(rows, unreadKeys);
        if (!m_firstRowsShown)
            emit firstRowsShown();
        m_firstRowsShown = true;
        emit searchFinished();
        MainWindowStatistics::report(MainWindowStatistics::Search);
    }
    // During a search Tab leads from the field to the results; clearSearch points it back to the
    // category list.
    QWidget::setTabOrder(m_content->searchField(), m_content->entriesView());
}

void MainWindowSearch::clearSearch() {
    // Comes first, so that rows still on their way cannot replace the selection made below.
    cancel();
    // Taken out and cleared in one step, so the next search records its own entry.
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
    // The earlier entry comes back only if its category still has a row. An empty key, a missing
    // entry and a failed load all leave category null and lead to Favorites.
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
    // setChecked emits no triggered signal, so the scope has to be applied by the direct call
    // below.
    item->setChecked(!item->isChecked());
    scopeItemToggled(item);
}

void MainWindowSearch::scopeItemToggled(QAction* item) {
    // SearchRules::toggled decides the resulting scopes, and the Names and Field Values marks are
    // then set from them, not from the click.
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
    cancel();
    { std::lock_guard wait(m_shared->runMutex); }
    // Makes the next run invalidate the ranking before it queries. m_running is left alone: a
    // stopped worker run still posts its last call, which clears it.
    m_shared->rankingOutdated = true;
    m_guidPriorToSearch.clear();
    m_canceledSearch = false;
}

QString MainWindowSearch::lastEntryGUID() {
    SealbaseManager* database = DMSql::database();
    // Without an open database the key is empty, and clearing the search then goes to Favorites.
    if (!database || !database->isOpen())
        return {};
    const QVariant value = DMPreferences(database).value(KeyloftPaths::applicationIdentifier(), OLSettingLastEntryGUID);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}
