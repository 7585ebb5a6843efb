/*
 * Carries out the commands that add, edit, move and delete categories and entries, between the
 * window's content, the sheets and the data model. Commands that need an answer continue in
 * callbacks, most of them guarded by a QPointer because this object may be gone by then. Records
 * are saved with their session ending switched off and switched on again afterwards, so that a
 * command of several steps ends the session once, at its end. Adding a record and moving entries
 * share one category chooser, and m_entriesToMove tells on return which of the two was asked for.
 * Deletions are confirmed first, destroyed through the database queue, and then taken out of the
 * lists according to what was really destroyed.
 */
#include "mainwindow/EntryCommands.h"

#include "mainwindow/BlockingOperation.h"
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMSession.h"
#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DMType.h"
#include "platform/datamodel/DataModelException.h"
#include "mainwindow/DatabaseQueueGroup.h"
#include "mainwindow/EditWindowContent.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/ui/MVSessionWaiter.h"
#include "platform/corekeyloft/ui/Prompts.h"
#include "mainwindow/MainWindowStatistics.h"
#include "mainwindow/ModelObserver.h"
#include "editor/OLEditCategorySheetController.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLNoteViewController.h"
#include "controls/OLTableView.h"
#include "editor/OLTypesSheetController.h"

#include <QApplication>
#include <QLineEdit>
#include <QMetaObject>

#include <atomic>
#include <memory>

// The editor's label source keeps a bare pointer to the labels sheet, which this object owns, so
// it may be called only while this object lives. The labels are fetched anew at each call and
// arranged in the order the sheet holds at that moment.
EntryCommands::EntryCommands(EditWindowContent* content, QObject* parent)
    : QObject(parent), m_content(content), m_editCategorySheet(std::make_unique<OLEditCategorySheetController>()),
      m_typesSheet(std::make_unique<OLTypesSheetController>()) {
    // Labels merged or removed with their fields: records loaded before carry stale labels.
    connect(m_typesSheet.get(), &OLTypesSheetController::fieldsRelabelled, m_content,
            &EditWindowContent::reloadDataLater);
    // The entry editor lists the labels in the labels sheet's order.
    if (auto* editor = qobject_cast<OLEntryViewController*>(m_content->detailPane()->entryEditor()))
        editor->setTypesSource(
            [sheet = m_typesSheet.get()]() { return sheet->typesSortOrder().arranged(DMType::getTypes()); });
}

EntryCommands::~EntryCommands() = default;

// Needs no instance, which lets sheet callbacks that hold only a guard call it. Without a current
// session it does nothing.
void EntryCommands::endSession() {
    if (DMSession* session = DMSession::current())
        session->endSession();
}

// New category -------------------------------------------------------------------------

// Nothing is written while the sheet is up: the category is saved by the sheet's confirming
// button only, so a Cancel leaves the database as it was and touches no other record.
void EntryCommands::addCategory() {
    // An edit under way is ended first, so that it is not left open beneath the sheet.
    if (m_content->isEditing())
        m_content->endEditing();
    MVSessionWaiter::waitWithWindow(m_window, tr("Add Category"), [this, guard = QPointer<EntryCommands>(this)]() {
        if (guard)
            editCategoryAsNewObject(true);
    });
}

// The category and the mode must be set before the sheet begins. The statistics count the command
// itself, whatever the user answers in the sheet.
void EntryCommands::showCategorySheet(const DMCategoryPtr& category, int mode, std::function<void(int)> ended) {
    m_editCategorySheet->setCategory(category);
    m_editCategorySheet->setEditingMode(mode);
    m_editCategorySheet->beginSheet(m_window, std::move(ended));
    MainWindowStatistics::report(mode == OLEditCategorySheetController::CreateMode
                                     ? MainWindowStatistics::NewCategory
                                     : MainWindowStatistics::EditCategory);
}

// Creates a category or edits the chosen one, depending on the argument. In both cases the sheet's
// return code 1 means confirmed and anything else is treated as cancelled.
void EntryCommands::editCategoryAsNewObject(bool asNewObject) {
    auto guard = QPointer<EntryCommands>(this);
    if (asNewObject) {
        auto category = DMCategoryPtr::create();
        category->setEndSessionWhenSaving(false);
        // The callback holds the category by shared pointer, which keeps it alive while the sheet
        // is up. Its session flag is restored before any early return, so that it is also reset
        // after a cancel.
        showCategorySheet(category, OLEditCategorySheetController::CreateMode, [guard, category](int returnCode) {
            category->setEndSessionWhenSaving(true);
            if (!guard || returnCode != 1)
                return;
            guard->m_content->insertCategory(category);
            endSession();
        });
        return;
    }
    // A row clicked outside the selection takes precedence: with row 3 selected and row 5 clicked,
    // row 5 is selected and edited. A click inside the selection, or none at all (-1), keeps the
    // selected row.
    const OLTableView* list = m_content->categoriesView();
    int row = m_content->selectedCategoryRow();
    const int clicked = list->clickedRow();
    if (clicked >= 0 && !m_content->selectedCategoryRows().contains(clicked)) {
        row = clicked;
        if (const DMCategoryPtr category = m_content->categoryModel()->categoryAtRow(clicked))
            m_content->selectCategory(category);
    }
    const long index = long(CategoryListRows::categoryIndexForRow(row));
    // Rows above the first category have no category behind them, and the list may be shorter than
    // the row suggests; both are refused before the index is used.
    if (row < CategoryListRows::FirstCategory || index >= m_content->categories().size()) {
        qCWarning(lcMainWindow, "Out of bounds index in editCategory %li", index);
        return;
    }
    const DMCategoryPtr category = m_content->categories().at(index);
    // Unobserved while the sheet is up: a change is written only when the sheet confirms it.
    m_content->modelObserver()->ignore(category.data());
    category->setEndSessionWhenSaving(false);
    // The sheet works on the live record, so the old name and image are kept here to put back on a
    // cancel.
    const QString notedName = category->name();
    const QString notedImage = category->image();
    showCategorySheet(category, OLEditCategorySheetController::EditMode,
                      [guard, category, notedName, notedImage](int returnCode) {
                          category->setEndSessionWhenSaving(true);
                          // The dirty flag is cleared after the setters, because the record is
                          // then back at the values it had before the sheet and has nothing to
                          // write.
                          if (returnCode != 1) {
                              category->setImage(notedImage);
                              category->setName(notedName);
                              category->setDirty(false);
                          }
                          if (!guard)
                              return;
                          // Observation resumes only after the old values are back, so that
                          // restoring them is not taken for a change by the user.
                          guard->m_content->modelObserver()->observe(category);
                          if (returnCode != 1)
                              return;
                          // A new name goes through the content's rename handling, whereas a
                          // change of image alone only refreshes the category's row.
                          if (category->name() != notedName)
                              guard->m_content->categoryWasRenamed(category);
                          else
                              guard->m_content->categoryModel()->refreshCategory(category);
                          endSession();
                      });
}

// Labels -------------------------------------------------------------------------------

void EntryCommands::editTypes() {
    if (m_content->isEditing())
        m_content->endEditing();
    m_typesSheet->editTypes(m_window);
}

// New entry and note --------------------------------------------------------------------

void EntryCommands::addRecord(int type) {
    // The type is stored because the category may have to be chosen first; chosenCategory() then
    // picks it up from m_newRecordType.
    m_entriesToMove.clear(); // a move left over from a lock never turns into this command
    m_newRecordType = type;
    if (m_content->isEditing())
        m_content->endEditing();
    // The selected category is used if there is one. Otherwise the number of categories decides:
    // none creates one, exactly one is taken without asking, and two or more open the chooser,
    // from where chosenCategory() finishes the command.
    DMCategoryPtr category = m_content->selectedCategory();
    if (!category) {
        const QList<DMCategoryPtr> categories = m_content->categories();
        if (categories.isEmpty()) {
            category = DMCategoryPtr::create();
            category->setEndSessionWhenSaving(false);
            category->setName(tr("New Category"));
            category->save();
            category->setEndSessionWhenSaving(true);
            // Read before the insertion, while the selected row is still the one the user was on.
            // A note added from the journal should leave the journal shown.
            const bool keepJournal =
                type == DMEntry::EntryTypeNote && m_content->selectedCategoryRow() == CategoryListRows::Journal;
            m_content->insertCategory(category, !keepJournal);
        } else if (categories.size() == 1) {
            category = categories.first();
        } else {
            chooseCategory(categories);
            return;
        }
    }
    finishAddingNewEntry(type, category);
}

// Saves the new record, puts it in the shown list, and selects it; editing starts later from the
// event loop. A failed save returns before the lists are touched, so no row appears for a record
// that was not stored.
void EntryCommands::finishAddingNewEntry(int type, const DMCategoryPtr& category) {
    const bool note = type == DMEntry::EntryTypeNote;
    // The record's category is selected first so that the new row lands in the list on screen. The
    // exception is a note added while the journal row is selected, which stays in the journal.
    if (!(note && m_content->selectedCategoryRow() == CategoryListRows::Journal) &&
        m_content->selectedCategory() != category)
        m_content->selectCategory(category);
    DMEntryPtr entry = note ? DMEntry::entryWithNote(QString()) : DMEntryPtr::create(type);
    entry->setCategory(category);
    if (!note)
        entry->setName(tr("New Entry"));
    entry->setEndSessionWhenSaving(false);
    try {
        entry->save();
    } catch (const DataModelException& failure) {
        qCWarning(lcMainWindow).noquote() << "Could not add an entry:" << failure.what();
        return;
    }
    entry->setEndSessionWhenSaving(true); // the save that ends the edit ends the session
    const int row = m_content->insertEntry(entry);
    m_content->syncCategoryEntries();
    m_content->selectEntryRow(row);
    // Queued so that editing starts only after the selection made above has been dealt with. By
    // then the user may have selected something else or begun an edit, so both are checked again
    // and the command stops quietly if either has happened.
    QMetaObject::invokeMethod(
        this,
        [this, entry]() {
            if (m_content->selectedEntry() != entry || m_content->isEditing())
                return;
            m_content->editEntry();
            if (!entry->isNote()) {
                if (auto* editor = qobject_cast<OLEntryViewController*>(m_content->detailPane()->entryEditor()))
                    editor->nameField()->setFocus();
                MainWindowStatistics::report(MainWindowStatistics::NewEntry);
            } else {
                MainWindowStatistics::report(MainWindowStatistics::NewNote);
            }
        },
        Qt::QueuedConnection);
}

// Move ---------------------------------------------------------------------------------

void EntryCommands::moveEntries() {
    const QList<DMEntryPtr> shown = m_content->shownEntries();
    QList<DMEntryPtr> targets;
    // List indexes are turned into rows and then into entries, since the mapping looks entries up
    // by row. Rows without an entry are passed over.
    for (int index : m_content->targetIndexesForTableView(m_content->entriesView())) {
        const DMEntryPtr entry = m_content->entryModel()->mapping().entryAtRow(
            m_content->entryModel()->mapping().rowForListIndex(index), "moveEntries");
        if (entry)
            targets.append(entry);
    }
    if (targets.isEmpty()) {
        QApplication::beep();
        return;
    }
    // Filled before the chooser opens: a list that is not empty is what makes chosenCategory()
    // move entries instead of adding a new one. The current category is left out of the choices,
    // as moving there would change nothing.
    m_entriesToMove = targets;
    QList<DMCategoryPtr> choices = m_content->categories();
    choices.removeAll(m_content->selectedCategory());
    chooseCategory(choices);
}

void EntryCommands::chooseCategory(const QList<DMCategoryPtr>& choices) {
    ChoiceRequest request;
    request.objectName = QStringLiteral("SelectCategorySheet");
    request.label = QCoreApplication::translate("EditWindowController", "Choose a category:");
    for (const DMCategoryPtr& category : choices)
        request.items.append(category->name());
    // By position: two categories may share a name.
    Prompts::shared().choose(m_window, request, [guard = QPointer<EntryCommands>(this), choices](int index) {
        // An index outside the choices becomes a null category, which chosenCategory() takes as
        // giving up.
        if (guard)
            guard->chosenCategory(index >= 0 && index < choices.size() ? choices.at(index) : DMCategoryPtr());
    });
}

void EntryCommands::chosenCategory(const DMCategoryPtr& category) {
    // Giving up also forgets the pending move, so that a later choice is not mistaken for its
    // answer.
    if (!category) {
        m_entriesToMove.clear();
        return;
    }
    if (m_entriesToMove.isEmpty())
        finishAddingNewEntry(m_newRecordType, category);
    else
        moveTo(category);
}

// The list is emptied in the same step as it is handed over, so a finished move cannot run a
// second time.
void EntryCommands::moveTo(const DMCategoryPtr& category) {
    moveEntriesTo(std::exchange(m_entriesToMove, {}), category);
}

void EntryCommands::moveEntriesTo(const QList<DMEntryPtr>& moving, const DMCategoryPtr& category) {
    if (moving.isEmpty() || !category)
        return;
    // Noted before the rows are removed, because the selection afterwards is worked out from where
    // it was.
    const int notedRow = m_content->selectedEntryRow();
    category->loadAssociations();
    // setEntries() below is given the whole list, so it starts from the entries the category
    // already has and the moved ones are added to it.
    QList<DMEntryPtr> filed = category->entries();
    for (const DMEntryPtr& entry : moving) {
        entry->setEndSessionWhenSaving(false);
        entry->setCategory(category);
        entry->save();
        entry->setEndSessionWhenSaving(true);
        filed.append(entry);
    }
    category->setEntries(filed);
    const bool categoryShown = CategoryListRows::isCategoryRow(m_content->selectedCategoryRow());
    // Moved entries leave the list only where it shows a single category. In search results and in
    // the rows that are not categories they remain, and the selection stays where it was.
    if (!m_content->isSearching() && categoryShown) {
        m_content->removeEntries(moving);
        m_content->syncCategoryEntries();
        const int rows = m_content->entryModel()->rowCount();
        // Keeps the same position, limited to the rows left. With five rows and row 4 moved, four
        // rows remain and min(4, 3) selects row 3; no earlier selection (-1) becomes row 0, and an
        // empty list gets -1.
        m_content->selectEntryRow(rows == 0 ? -1 : std::min(std::max(notedRow, 0), rows - 1));
    } else {
        m_content->entryModel()->refreshEntry(moving.first());
        m_content->selectEntryRow(notedRow);
    }
    endSession();
}

// Delete -------------------------------------------------------------------------------

namespace {
// The deletion hangs on the destructive button alone; Cancel carries no action, so dismissing the
// alert that way changes nothing.
void confirmDeletion(QWidget* window, const QString& title, const QString& text, const QString& button,
                     std::function<void()> proceed) {
    MVMacAlertController alert(title, text, MVMacAlertController::Critical);
    alert.addAction(MVAlertAction::actionWithTitle(QCoreApplication::translate("EditWindowController", "Cancel"),
                                                   MVAlertAction::Cancel));
    alert.addAction(MVAlertAction::actionWithTitle(button, MVAlertAction::Destructive, std::move(proceed)));
    alert.presentAlert(window);
}
} // namespace

// A selected entry takes precedence over its category, so a category is deleted only while no
// entry is selected.
void EntryCommands::deleteSelection() {
    if (m_content->selectedEntryRow() >= 0)
        removeEntry();
    else
        removeCategory();
}

void EntryCommands::removeCategory() {
    const QList<int> rows = m_content->targetIndexesForTableView(m_content->categoriesView());
    const int count = int(m_content->categories().size());
    // One row that is not an existing category, such as a heading, refuses the whole command
    // instead of deleting the remaining rows.
    bool valid = !rows.isEmpty();
    for (int row : rows)
        valid = valid && CategoryListRows::isCategoryRow(row) && CategoryListRows::categoryIndexForRow(row) < count;
    if (!valid) {
        QApplication::beep();
        return;
    }
    // Only row numbers are carried past the confirmation; performRemoveCategories() looks the
    // categories up again, as the list may have changed meanwhile.
    auto proceed = [guard = QPointer<EntryCommands>(this), rows]() {
        if (guard)
            guard->performRemoveCategories(rows, true);
    };
    if (rows.size() == 1) {
        const DMCategoryPtr category = m_content->categoryModel()->categoryAtRow(rows.first());
        confirmDeletion(m_window, tr("Are you sure you want to delete the '%1' category?").arg(category->name()),
                        tr("Deleting this category will cause all its data to be destroyed, including its entries and "
                           "fields."),
                        tr("Delete Category"), proceed);
    } else {
        confirmDeletion(m_window, tr("Are you sure you want to delete the selected categories?"),
                        tr("Deleting these categories will destroy all their data, including their entries and "
                           "fields."),
                        tr("Delete Categories"), proceed);
    }
}

void EntryCommands::removeEntry() {
    const QList<int> indexes = m_content->targetIndexesForTableView(m_content->entriesView());
    if (indexes.isEmpty()) {
        QApplication::beep();
        return;
    }
    auto proceed = [guard = QPointer<EntryCommands>(this), indexes]() {
        if (guard)
            guard->performRemoveEntries(indexes);
    };
    // A single entry is named in the question, so its row has to be checked here before the
    // lookup. For several entries the check is left to performRemoveEntries(), which tests each
    // index.
    if (indexes.size() == 1) {
        const EntryListMapping& mapping = m_content->entryModel()->mapping();
        const int row = mapping.rowForListIndex(indexes.first());
        if (row < 0 || row >= mapping.rowCount()) {
            qCWarning(lcMainWindow, "Out of bounds index in removeEntry %li", long(indexes.first()));
            QApplication::beep();
            return;
        }
        const DMEntryPtr entry = mapping.entryAtRow(row);
        confirmDeletion(
            m_window, tr("Are you sure you want to delete the '%1' entry?").arg(entry ? entry->name() : QString()),
            tr("Deleting this entry will cause all its data to be destroyed."), tr("Delete Entry"), proceed);
    } else {
        confirmDeletion(m_window, tr("Are you sure you want to delete the selected entries?"),
                        tr("Deleting these entries will cause all their data to be destroyed."), tr("Delete Entries"),
                        proceed);
    }
}

void EntryCommands::performRemoveCategories(const QList<int>& rows, bool endSessionAtEnd) {
    if (rows.isEmpty()) {
        QApplication::beep();
        return;
    }
    QList<QSharedPointer<DataModel>> records;
    for (int row : rows) {
        const DMCategoryPtr category =
            CategoryListRows::isCategoryRow(row) ? m_content->categoryModel()->categoryAtRow(row) : DMCategoryPtr();
        if (!category)
            return; // rows no longer valid: nothing is deleted, nothing left blocked
        category->setEndSessionWhenSaving(false);
        records.append(category);
    }
    // Started only after the last early return, because the matching finish() is in the completion
    // callback.
    m_content->blockingOperation()->start();
    if (m_content->isEditing())
        m_content->endEditing();
    const int firstRow = *std::min_element(rows.begin(), rows.end());
    destroyOnQueue(records, [this, records, firstRow, endSessionAtEnd](const QList<QSharedPointer<DataModel>>& gone) {
        m_content->blockingOperation()->finish();
        QList<DMCategoryPtr> removed;
        for (const auto& record : gone)
            removed.append(record.staticCast<DMCategory>());
        // Restored on all the records and not just the destroyed ones: those that failed stay in
        // use and must end the session on their next save.
        for (const auto& record : records)
            record->setEndSessionWhenSaving(true);
        // Only categories that were really destroyed leave the list, so a failed one remains
        // visible.
        m_content->removeCategories(removed);
        if (endSessionAtEnd)
            endSession();
        // Selects the row above the first one deleted: removing rows from FirstCategory + 2 on
        // selects FirstCategory + 1. If that row is no category while some remain, the first
        // category is taken, and with none left a heading gives way to Favorites.
        int row = firstRow - 1;
        if (!m_content->categories().isEmpty() && !CategoryListRows::isCategoryRow(row))
            row = CategoryListRows::FirstCategory;
        else if (row == CategoryListRows::Heading)
            row = CategoryListRows::Favorites;
        m_content->selectCategoryRow(row);
        MainWindowStatistics::report(MainWindowStatistics::DeleteCategories);
        // With three records of which one failed, this reports 2 and 1, and the alert below
        // follows. The alert comes last, when the lists and the selection are already settled.
        emit deletionFinished(int(gone.size()), int(records.size() - gone.size()));
        reportFailedDeletion(int(records.size() - gone.size()));
    });
}

void EntryCommands::performRemoveEntries(const QList<int>& indexes) {
    if (indexes.isEmpty()) {
        QApplication::beep();
        return;
    }
    const EntryListMapping& mapping = m_content->entryModel()->mapping();
    // The indexes refer to the list the mapping is showing, so the limit comes from the history
    // list in history mode and from the entries otherwise.
    const int listSize = mapping.mode() == EntryListMapping::Mode::History ? int(mapping.historyList().size())
                                                                           : int(mapping.entries().size());
    QList<QSharedPointer<DataModel>> records;
    for (int index : indexes) {
        // An index out of range is skipped and the others are still deleted, unlike with
        // categories, where one invalid row stops everything.
        if (index < 0 || index >= listSize) {
            qCWarning(lcMainWindow, "Out of bounds index within peformRemoveEntriesAtIndexSet %li", long(index));
            continue;
        }
        if (const DMEntryPtr entry = mapping.entryAtRow(mapping.rowForListIndex(index))) {
            entry->setEndSessionWhenSaving(false);
            records.append(entry);
        }
    }
    m_content->blockingOperation()->start();
    // Taken before the deletion, while the mapping still describes the list the indexes came from.
    const int rowToSelect = mapping.rowForListIndex(*std::min_element(indexes.begin(), indexes.end()));
    const DMEntryPtr noted = m_content->selectedEntry();
    destroyOnQueue(records, [this, records, rowToSelect, noted](const QList<QSharedPointer<DataModel>>& gone) {
        m_content->blockingOperation()->finish();
        QList<DMEntryPtr> removed;
        for (const auto& record : gone)
            removed.append(record.staticCast<DMEntry>());
        for (const auto& record : records)
            record->setEndSessionWhenSaving(true);
        // The editors are emptied before the list changes, so that neither goes on showing an
        // entry that no longer exists.
        if (noted && removed.contains(noted)) {
            m_content->detailPane()->entryEditor()->setEntry({});
            m_content->detailPane()->noteEditor()->setEntry({});
        }
        m_content->removeEntries(removed);
        const int rows = m_content->entryModel()->rowCount();
        // Selects the row before the first deleted one: deleting row 3 of ten leaves nine rows and
        // selects row 2. At the top, row 0 is selected if a row is left; an empty list gives -1 in
        // both branches.
        if (rowToSelect <= 0)
            m_content->selectEntryRow(rows > 0 ? 0 : -1);
        else
            m_content->selectEntryRow(std::min(rowToSelect - 1, rows - 1));
        m_content->syncCategoryEntries();
        MainWindowStatistics::report(MainWindowStatistics::DeleteEntries);
        endSession();
        emit deletionFinished(int(gone.size()), int(records.size() - gone.size()));
        reportFailedDeletion(int(records.size() - gone.size()));
    });
}

// The exception is caught for each record, so one that cannot be deleted does not stop the others.
// The result tells success from failure, and the callers take the records missing from the list
// they get back as failed.
void EntryCommands::destroyOnQueue(const QList<QSharedPointer<DataModel>>& records,
                                   std::function<void(const QList<QSharedPointer<DataModel>>&)> done) {
    runEachOnDatabaseQueue(
        this, records,
        [](const DataModelPtr& record) {
            try {
                record->destroy();
                return true;
            } catch (const DataModelException& failure) {
                qCWarning(lcMainWindow).noquote() << "Could not delete a record:" << failure.what();
                return false;
            }
        },
        std::move(done));
}

void EntryCommands::reportFailedDeletion(int failed) {
    // Called after every deletion, so the usual count of zero must pass without an alert.
    if (failed <= 0)
        return;
    MVMacAlertController alert(tr("Some items could not be deleted."),
                               tr("They are still in your database. Please try again."), MVMacAlertController::Warning);
    alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
    alert.presentAlert(m_window);
}
