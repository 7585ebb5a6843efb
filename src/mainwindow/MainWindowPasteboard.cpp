/*
 * Carries out copy, cut, paste, delete and drag and drop for the main window's category and entry
 * tables, as the responder both tables call. Copy loads records on the GUI thread, encodes copies
 * on a pool thread and comes back to the GUI thread to fill a private pasteboard. Cut encodes the
 * records themselves at once and takes them off the list, leaving the database as it is. Paste
 * waits for the session, marks the window as blocked, saves on the database queue and then updates
 * the lists on the GUI thread. Drags carry list indexes and keys, which are checked against the
 * current list on drop.
 */
#include "mainwindow/MainWindowPasteboard.h"

#include "mainwindow/BlockingOperation.h"
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMPasteboard.h"
#include "platform/datamodel/DataModelException.h"
#include "mainwindow/DatabaseQueueGroup.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EntryCommands.h"
#include "mainwindow/EntryDragPayload.h"
#include "util/KeyloftPaths.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVSession.h"
#include "mainwindow/MainWindowStatistics.h"
#include "platform/corekeyloft/ui/MVSessionWaiter.h"
#include "platform/desktop/NamedPasteboard.h"
#include "controls/OLTableView.h"

#include <QApplication>
#include <QMetaObject>
#include <QMimeData>
#include <QThreadPool>

namespace {
// Pool tasks start at priority 0 by default, so 1 puts a copy ahead of ordinary tasks still
// waiting in the queue.
constexpr int HighPriority = 1;

QString nameOf(const QObject* object) {
    return object ? QString::fromLatin1(object->metaObject()->className()) + QLatin1Char('/') + object->objectName()
                  : QStringLiteral("(none)");
}

// What a copy reads is loaded on the GUI thread, so that the worker only reads.
void loadForCopy(const DMEntryPtr& entry) {
    // Associations come first, because the loop below walks the attachments and loads the contents
    // of each one.
    if (!entry->loadedAssociations())
        entry->loadAssociations();
    for (const DMFileAttachmentPtr& attachment : entry->attachments())
        attachment->loadBinaryData();
}
} // namespace

MainWindowPasteboard::MainWindowPasteboard(EditWindowContent* content, EntryCommands* commands, QObject* parent)
    : QObject(parent), m_content(content), m_commands(commands) {
    // Both tables share this one responder, so the handlers receive the table as an argument and
    // must tell the two apart themselves.
    for (OLTableView* table : {m_content->categoriesView(), m_content->entriesView()})
        table->setResponder(this);
    OLTableView* entries = m_content->entriesView();
    // The entry table is a drag source only and the category table a drop target only, so entries
    // can be dragged onto categories but not reordered or dropped back into their own list.
    entries->setDragEnabled(true);
    entries->setDragDropMode(QAbstractItemView::DragOnly);
    OLTableView* categories = m_content->categoriesView();
    categories->setAcceptDrops(true);
    categories->viewport()->setAcceptDrops(true);
    categories->setDragDropMode(QAbstractItemView::DropOnly);
}

MainWindowPasteboard::~MainWindowPasteboard() = default;

std::shared_ptr<NamedPasteboard> MainWindowPasteboard::privatePasteboard() {
    // Copy, cut, paste and validation must all use this same name, otherwise a command would be
    // enabled for contents that paste cannot find.
    return NamedPasteboard::withName(KeyloftPaths::applicationIdentifier());
}

// Validation -------------------------------------------------------------------------------

OLTableViewResponder::Commands MainWindowPasteboard::implementedCommands() const {
    return CopyCommand | CutCommand | PasteCommand | DeleteCommand;
}

PasteboardRules::Table MainWindowPasteboard::tableKind(const OLTableView* table) const {
    if (table == m_content->categoriesView())
        return PasteboardRules::Table::Categories;
    if (table == m_content->entriesView())
        return PasteboardRules::Table::Entries;
    return PasteboardRules::Table::Other;
}

PasteboardRules::CommandState MainWindowPasteboard::commandState(OLTableView* table) const {
    // Gathers the state afresh on each call, so PasteboardRules can decide from plain values
    // without touching the window. Targets stay unset for a table that is neither of the two,
    // because there is nothing to ask the content for.
    PasteboardRules::CommandState state;
    state.table = tableKind(table);
    state.blocking = m_content->blockingOperation()->inProgress();
    state.sessionBlocksDatabase = MVSession::sharedSession().shouldBlockDatabaseOperations();
    if (state.table != PasteboardRules::Table::Other)
        state.targets = m_content->targetIndexesForTableView(table);
    state.selectedCategoryRow = m_content->selectedCategoryRow();
    const auto pasteboard = privatePasteboard();
    state.pasteboardHasEntries = pasteboard->canReadType({DMPasteboard::EntriesMimeType});
    state.pasteboardHasCategories = pasteboard->canReadType({DMPasteboard::CategoriesMimeType});
    return state;
}

std::optional<bool> MainWindowPasteboard::tableViewValidateAction(OLTableView* table, OLTableAction action) {
    const PasteboardRules::CommandState state = commandState(table);
    // Warns only when paste is asked of a foreign table while nothing is blocking; the answer
    // itself comes from the rules in every case.
    if (action == OLTableAction::Paste && state.table == PasteboardRules::Table::Other && !state.blocking)
        qCWarning(lcMainWindow, "unrecognized tableView %s", qPrintable(nameOf(table)));
    return PasteboardRules::validateAction(action, state);
}

bool MainWindowPasteboard::tableViewValidatePasteAction(OLTableView* table) {
    const PasteboardRules::CommandState state = commandState(table);
    if (state.table == PasteboardRules::Table::Other)
        qCWarning(lcMainWindow, "unrecognized tableView %s", qPrintable(nameOf(table)));
    return PasteboardRules::validatePaste(state);
}

// Copy and cut -----------------------------------------------------------------------------

void MainWindowPasteboard::tableViewCopy(OLTableView* table, QObject* sender) {
    // The work is split in three: targets and records are gathered here, the encoding runs on a
    // pool thread, and the pasteboard is filled back on the GUI thread. The result is known only
    // when copyFinished is emitted, not when this method returns.
    const PasteboardRules::Table kind = tableKind(table);
    if (kind == PasteboardRules::Table::Other) {
        qCWarning(lcMainWindow, "Unrecognized table for copy request, tableView: %s sender: %s",
                  qPrintable(nameOf(table)), qPrintable(nameOf(sender)));
        QApplication::beep();
        return;
    }
    const QList<int> targets = m_content->targetIndexesForTableView(table);
    const std::shared_ptr<NamedPasteboard> pasteboard = privatePasteboard();
    // With targets, the old contents go before any record is read, so a paste during a slow or
    // failed copy cannot bring back the previous one. With no targets the old contents survive.
    if (!targets.isEmpty())
        pasteboard->clearContents();
    QList<DMCategoryPtr> categories;
    QList<DMEntryPtr> entries;
    try {
        if (kind == PasteboardRules::Table::Categories) {
            for (int row : targets) {
                if (!CategoryListRows::isCategoryRow(row))
                    continue;
                // Table rows and category indexes are different numbers, because the table also
                // has rows that are not categories, such as Favorites. The row must be converted
                // before it is used in categories().
                const int index = CategoryListRows::categoryIndexForRow(row);
                if (index >= m_content->categories().size()) {
                    qCWarning(lcMainWindow, "Out of bounds categories index when attempting to copy %li", long(index));
                    continue;
                }
                const DMCategoryPtr category = m_content->categories().at(index);
                if (!category->loadedAssociations())
                    category->loadAssociations();
                // A category is copied together with its entries, so their associations and
                // attachments are loaded here too.
                for (const DMEntryPtr& entry : category->entries())
                    loadForCopy(entry);
                categories.append(category);
            }
        } else {
            const QList<DMEntryPtr> list = m_content->entryModel()->mapping().indexedEntries();
            // Targets are indexes into the indexed entry list, not table rows. Those out of range
            // and empty slots are passed over.
            for (int index : targets)
                if (index >= 0 && index < list.size() && list.at(index)) {
                    loadForCopy(list.at(index));
                    entries.append(list.at(index));
                }
        }
    } catch (const DataModelException& failure) {
        qCWarning(lcMainWindow).noquote() << "Could not read the records to copy:" << failure.what();
        // A failed read drops everything gathered so far, so nothing partial is copied. The worker
        // then finds both lists empty, produces no bytes and ends in the beep.
        categories.clear();
        entries.clear();
    }

    // The worker may outlive this object. The guard is only carried through the worker and is
    // tested back on the GUI thread, where its answer cannot change in the middle of use.
    QPointer<MainWindowPasteboard> guard(this);
    QThreadPool::globalInstance()->start(
        [guard, pasteboard, categories, entries]() mutable {
            QString type;
            QByteArray bytes;
            try {
                // At most one of the two lists is filled, since the gathering step handles one
                // kind of table. When both are empty, type and bytes stay empty.
                if (!categories.isEmpty()) {
                    QList<DMCategoryPtr> copies;
                    for (const DMCategoryPtr& category : std::as_const(categories))
                        copies.append(category->copy());
                    const std::unique_ptr<QMimeData> data(DMPasteboard::mimeDataForCategories(copies));
                    type = DMPasteboard::CategoriesMimeType;
                    bytes = data->data(type);
                } else if (!entries.isEmpty()) {
                    QList<DMEntryPtr> copies;
                    // Encoding copies instead of the originals is what sets a copy apart from a
                    // cut: pasteEntries treats new records as copies to insert and existing ones
                    // as entries to move.
                    for (const DMEntryPtr& entry : std::as_const(entries))
                        copies.append(entry->copy());
                    type = DMPasteboard::EntriesMimeType;
                    bytes = DMPasteboard::encodeEntries(copies);
                }
            } catch (const DataModelException& failure) {
                qCWarning(lcMainWindow).noquote() << "Could not copy the records:" << failure.what();
                bytes.clear();
            }
            // The originals go back with the result, so that the GUI thread lets go of them.
            QMetaObject::invokeMethod(
                qApp,
                [guard, pasteboard, type, bytes = std::move(bytes), categories = std::move(categories),
                 entries = std::move(entries)]() mutable {
                    // Empty bytes stand for every way of having nothing to write: no targets, a
                    // failed read or a failed encoding.
                    const bool written = !bytes.isEmpty();
                    if (written)
                        pasteboard->setContents({{type, std::exchange(bytes, {})}});
                    else
                        QApplication::beep();
                    // This closure holds the last references taken by the copy, so clearing them
                    // here releases the records on the GUI thread and not on the worker.
                    categories.clear();
                    entries.clear();
                    // Tested only after the write, because the pasteboard is held by its own
                    // shared pointer and can be filled even when this object is gone. Only the
                    // signals need a living sender.
                    if (!guard)
                        return;
                    if (written)
                        emit guard->pasteboardChanged();
                    emit guard->copyFinished(written);
                },
                Qt::QueuedConnection);
        },
        HighPriority);
}

void MainWindowPasteboard::tableViewCut(OLTableView* table, QObject* sender) {
    (void)sender;
    // Only entries can be cut. Unlike a copy, a cut runs entirely on the GUI thread and is
    // finished when this method returns.
    if (tableKind(table) != PasteboardRules::Table::Entries)
        return;
    const QList<int> targets = m_content->targetIndexesForTableView(table);
    if (targets.isEmpty()) {
        QApplication::beep();
        return;
    }
    const EntryListMapping& mapping = m_content->entryModel()->mapping();
    // The row is taken before the entries are removed, because mapping is a reference to the
    // model's live mapping and would give a different answer afterwards.
    const int firstRow = mapping.rowForListIndex(targets.first());
    const QList<DMEntryPtr> list = mapping.indexedEntries();
    QList<DMEntryPtr> cut;
    for (int index : targets)
        if (index >= 0 && index < list.size() && list.at(index))
            cut.append(list.at(index));
    if (cut.isEmpty())
        return;
    QByteArray bytes;
    try {
        // Encoding happens before the pasteboard or the list is touched, so a failure leaves both
        // as they were.
        bytes = DMPasteboard::encodeEntries(cut); // the records themselves: a paste moves them
    } catch (const DataModelException& failure) {
        qCWarning(lcMainWindow).noquote() << "Could not cut the entries:" << failure.what();
        QApplication::beep();
        return;
    }
    const std::shared_ptr<NamedPasteboard> pasteboard = privatePasteboard();
    pasteboard->clearContents();
    // The entries are on the pasteboard before they leave the list, so there is no moment at which
    // they are in neither place.
    pasteboard->setContents({{DMPasteboard::EntriesMimeType, std::exchange(bytes, {})}});
    emit pasteboardChanged();
    // Only the list changes: the database keeps the entries until a paste files them.
    m_content->removeEntries(cut);
    // The selection moves to the row above the first cut one: row 3 gives row 2. Row 0, or a row
    // that was not found, gives -1, meaning no selection.
    m_content->selectEntryRow(firstRow > 0 ? firstRow - 1 : -1);
}

void MainWindowPasteboard::tableViewDelete(OLTableView* table, QObject* sender) {
    (void)sender;
    if (table == m_content->categoriesView())
        m_commands->removeCategory();
    else if (table == m_content->entriesView())
        m_commands->removeEntry();
}

void MainWindowPasteboard::toolbarCopy() {
    // Focus decides first. When neither table has it, for example after a click elsewhere in the
    // window, a selected entry makes the entry table the source, and otherwise the category table
    // is used.
    OLTableView* table = m_content->entriesView()->hasFocus() ||
                                 (!m_content->categoriesView()->hasFocus() && m_content->selectedEntryRow() >= 0)
                             ? m_content->entriesView()
                             : m_content->categoriesView();
    if (PasteboardRules::validateAction(OLTableAction::Copy, commandState(table)))
        tableViewCopy(table, nullptr);
    else
        QApplication::beep();
}

void MainWindowPasteboard::toolbarPaste() {
    OLTableView* table = m_content->entriesView();
    // A focused table wins here too, but without focus the pasteboard decides: categories on it
    // send the paste to the category table, anything else to the entry table.
    if (m_content->categoriesView()->hasFocus() ||
        (!m_content->entriesView()->hasFocus() && privatePasteboard()->canReadType({DMPasteboard::CategoriesMimeType})))
        table = m_content->categoriesView();
    if (tableViewValidatePasteAction(table))
        tableViewPaste(table, nullptr);
    else
        QApplication::beep();
}

// Paste ------------------------------------------------------------------------------------

QList<DMEntryPtr> MainWindowPasteboard::readEntries() const {
    return DMPasteboard::decodeEntries(privatePasteboard()->dataForType(DMPasteboard::EntriesMimeType));
}

QList<DMCategoryPtr> MainWindowPasteboard::readCategories() const {
    // The bytes are wrapped in a temporary QMimeData because the category reader takes a mime
    // object, while the entry decoder takes the bytes directly.
    QMimeData data;
    data.setData(DMPasteboard::CategoriesMimeType, privatePasteboard()->dataForType(DMPasteboard::CategoriesMimeType));
    return DMPasteboard::readCategories(&data);
}

void MainWindowPasteboard::tableViewPaste(OLTableView* table, QObject* sender) {
    (void)sender;
    // The table is held by a guarded pointer, because the wait for the session may last long
    // enough for it to be destroyed.
    QPointer<OLTableView> target(table);
    MVSessionWaiter::waitWithWindow(m_window, tr("Paste"), [guard = QPointer<MainWindowPasteboard>(this), target]() {
        if (!guard)
            return;
        // The paste is queued so that it starts from the event loop after the waiter's callback
        // has returned. Both pointers are tested again inside, since either object can vanish
        // before the queued call runs.
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, target]() {
                if (guard && target)
                    guard->performPaste(target);
            },
            Qt::QueuedConnection);
    });
}

void MainWindowPasteboard::performPaste(OLTableView* table) {
    // Every path from here must reach finishPaste, which ends the blocking operation; a new early
    // return without it would leave the window blocked.
    m_content->blockingOperation()->start();
    // A paste on the category table tries categories first. When the pasteboard holds none, it
    // falls through and pastes entries into the selected category.
    if (table == m_content->categoriesView()) {
        const QList<DMCategoryPtr> categories = readCategories();
        if (!categories.isEmpty()) {
            pasteCategories(categories);
            return;
        }
    }
    pasteEntries();
}

void MainWindowPasteboard::finishPaste(int pasted) {
    // Blocking ends before the signal, so receivers of pasteFinished already see the window
    // available again.
    m_content->blockingOperation()->finish();
    emit pasteFinished(pasted);
}

void MainWindowPasteboard::pasteCategories(const QList<DMCategoryPtr>& categories) {
    QList<DataModelPtr> records;
    try {
        // Always inserted as new: a second paste of the same copy adds another.
        for (const DMCategoryPtr& category : categories)
            records.append(category->copy());
    } catch (const DataModelException& failure) {
        qCWarning(lcMainWindow).noquote() << "Could not read the categories to paste:" << failure.what();
        records.clear();
    }
    runEachOnDatabaseQueue(
        this, records,
        [](const DataModelPtr& record) {
            const auto category = record.staticCast<DMCategory>();
            // The flag is off during the save so that the records of one paste do not each end the
            // session; it is ended once, after the whole batch is in the list.
            category->setEndSessionWhenSaving(false);
            category->save();
            category->setEndSessionWhenSaving(true);
            // The entries' associations are loaded while still on the database queue, before the
            // GUI step inserts the category.
            for (const DMEntryPtr& entry : category->entries())
                entry->loadAssociations();
            return true;
        },
        [this](const QList<DataModelPtr>& saved) {
            for (const DataModelPtr& record : saved)
                m_content->insertCategory(record.staticCast<DMCategory>(), false);
            MainWindowStatistics::report(MainWindowStatistics::PasteCategories);
            // The count is that of the records handed back as saved, not of those read from the
            // pasteboard.
            finishPaste(int(saved.size()));
            if (!saved.isEmpty()) {
                // Only the first pasted category is selected, and only after blocking has ended.
                m_content->selectCategory(saved.first().staticCast<DMCategory>());
                EntryCommands::endSession();
            }
        });
}

void MainWindowPasteboard::pasteEntries() {
    const int row = m_content->selectedCategoryRow();
    const DMCategoryPtr category = m_content->selectedCategory();
    // Entries need a category to be filed in, so without a selected one the paste ends at once
    // with a count of 0.
    if (!category) {
        qCWarning(lcMainWindow, "Out of bounds category row when attempting to past entries %li",
                  long(CategoryListRows::categoryIndexForRow(row)));
        finishPaste(0);
        return;
    }
    QList<DataModelPtr> records;
    try {
        for (const DMEntryPtr& entry : readEntries()) {
            // Three cases: a new record came from a copy and is inserted as another entry, an
            // existing one came from a cut and is moved, and one deleted from the database since
            // the cut is skipped while the others go on.
            if (entry->isNewRecord()) {
                records.append(entry->copy()); // a copy: new keys at every paste
            } else if (entry->exists()) {
                records.append(entry); // a cut entry: its own row takes the new category
            } else {
                qCWarning(lcMainWindow) << "A cut entry is no longer in the database and is not pasted";
            }
        }
    } catch (const DataModelException& failure) {
        qCWarning(lcMainWindow).noquote() << "Could not read the entries to paste:" << failure.what();
        records.clear();
    }
    // When nothing usable was read, the database queue is not started and the paste is closed
    // here.
    if (records.isEmpty()) {
        finishPaste(0);
        return;
    }
    runEachOnDatabaseQueue(
        this, records,
        [category](const DataModelPtr& record) {
            const auto entry = record.staticCast<DMEntry>();
            entry->setEndSessionWhenSaving(false);
            // The category is set before the save, so one write stores the entry in its new place.
            // For a cut entry this is the moment the database first changes.
            entry->setCategory(category);
            entry->save();
            return true;
        },
        [this, category](const QList<DataModelPtr>& saved) {
            // The lists change here, on the GUI thread, and only while the category is shown.
            const bool shown = m_content->selectedCategory() == category;
            // Stays null when the user has moved to another category meanwhile, and the selection
            // step below is then skipped.
            DMEntryPtr last;
            for (const DataModelPtr& record : saved) {
                const auto entry = record.staticCast<DMEntry>();
                // Restored before the check on the shown category, so entries pasted into a
                // category no longer on screen get their flag back as well.
                entry->setEndSessionWhenSaving(true);
                if (!shown)
                    continue;
                // A cut entry can be back in the list, for instance after a reload, since the
                // database kept it. Its old row is removed before the insert so that it does not
                // show twice.
                if (const int row = m_content->rowForRecord(entry); row >= 0) // a cut entry listed again
                    m_content->removeEntries({m_content->entryModel()->mapping().entryAtRow(row)});
                m_content->insertEntry(entry);
                last = entry;
            }
            // Done once after the loop, when the list holds the whole batch, and skipped when
            // another category is on screen.
            if (shown)
                m_content->syncCategoryEntries();
            MainWindowStatistics::report(MainWindowStatistics::PasteEntries);
            finishPaste(int(saved.size()));
            if (last) {
                // The row is looked up only now, because each insert can shift the rows. After
                // pasting three entries, the third one is selected.
                const int lastRow = m_content->entryModel()->mapping().rowForEntry(last);
                qCInfo(lcMainWindow, "Attempting to select %lu and there are this number of rows in the tableview %lu",
                       static_cast<unsigned long>(lastRow),
                       static_cast<unsigned long>(m_content->entryModel()->rowCount()));
                m_content->selectEntryRow(lastRow);
            }
            if (!saved.isEmpty())
                EntryCommands::endSession();
        });
}

// Drag and drop ------------------------------------------------------------------------------

QMimeData* MainWindowPasteboard::tableViewWriteRows(OLTableView* table, const QList<int>& rows) {
    if (table != m_content->entriesView())
        return nullptr;
    const EntryListMapping& mapping = m_content->entryModel()->mapping();
    QList<EntryDragPayload::Item> items;
    for (int row : rows) {
        // Group rows are headings without an entry, so they add nothing to the payload.
        if (mapping.isGroupRow(row))
            continue;
        // The list index and the key travel together, so the drop can check that the entry at that
        // index is still the one that was dragged.
        if (const DMEntryPtr entry = mapping.entryAtRow(row, "writeRowsWithIndexes"))
            items.append({mapping.listIndexForRow(row), entry->key()});
    }
    // A drag made up only of group rows has no payload.
    if (items.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    // The caller takes ownership of the returned data.
    data->setData(EntryDragPayload::MimeType, EntryDragPayload::encode(items));
    MainWindowStatistics::report(MainWindowStatistics::DragEntries);
    return data;
}

Qt::DropAction MainWindowPasteboard::tableViewValidateDrop(OLTableView* table, const QObject* source,
                                                           const QMimeData* data, int row, DropOperation operation) {
    PasteboardRules::DropState state;
    state.onCategoryList = table == m_content->categoriesView();
    // A drag from another application has no source widget, so the null test keeps it from
    // counting as an entry drag.
    state.fromEntryList = source && source == m_content->entriesView();
    // All three must hold: the pointer is on a row and not between two, there is data, and the
    // data carries the entry payload.
    state.onRow = operation == DropOperation::On && data && data->hasFormat(EntryDragPayload::MimeType);
    state.row = row;
    state.rowCount = m_content->categoryModel()->rowCount();
    // The selected entry's category row is filled in only when there is a selection; otherwise the
    // field keeps its default.
    if (const DMEntryPtr selected = m_content->selectedEntry())
        state.selectedEntryCategoryRow = m_content->categoryModel()->rowForCategory(selected->category());
    return PasteboardRules::validateDrop(state);
}

bool MainWindowPasteboard::tableViewAcceptDrop(OLTableView* table, const QObject* source, const QMimeData* data,
                                               int row, DropOperation operation) {
    // The drop is judged again with the same rules as during the hover, since the lists may have
    // changed in between.
    if (tableViewValidateDrop(table, source, data, row, operation) == Qt::IgnoreAction)
        return false;
    const std::optional<QList<EntryDragPayload::Item>> items =
        EntryDragPayload::decode(data->data(EntryDragPayload::MimeType));
    if (!items) {
        qCWarning(lcMainWindow, "Error unarchiving rowData while accepting drop: %s", "not a list of dragged entries");
        return false;
    }
    // Payload items are turned back into entries through the list as it is now. If the list no
    // longer matches, the whole drop is refused instead of moving a part of it.
    const std::optional<QList<DMEntryPtr>> entries =
        EntryDragPayload::resolve(*items, m_content->entryModel()->mapping().indexedEntries());
    if (!entries) {
        qCWarning(lcMainWindow) << "Refused a drop of entries that the entry list no longer shows";
        return false;
    }
    try {
        // A drop on Favorites marks the entries and leaves their category alone. Entries already
        // marked are passed over, which spares a needless save.
        if (row == CategoryListRows::Favorites) {
            for (const DMEntryPtr& entry : *entries)
                if (!entry->isFavorite()) {
                    entry->setFavorite(true);
                    entry->save();
                }
            return true;
        }
        const DMCategoryPtr category = m_content->categoryModel()->categoryAtRow(row);
        if (!category) {
            qCWarning(lcMainWindow, "Bad category index when attempting to drag %li",
                      long(CategoryListRows::categoryIndexForRow(row)));
            return false;
        }
        // Editing ends before the move, so that open edits are not still in progress while the
        // entries change category.
        if (m_content->isEditing())
            m_content->endEditing();
        m_commands->moveEntriesTo(*entries, category);
        MainWindowStatistics::report(MainWindowStatistics::DragEntries);
    } catch (const DataModelException& failure) {
        // A data failure is turned into a refused drop here, so the exception does not travel into
        // the table's event handling.
        qCWarning(lcMainWindow).noquote() << "Could not file the dropped entries:" << failure.what();
        return false;
    }
    return true;
}
