/*
 * Turns the row selected in the entry list into what the detail pane shows, and switches editing
 * of it on and off. A selection is resolved through the list's mapping, its associations are
 * loaded, and the view for its type is filled, with the look recorded on the way. The entry's key
 * is then stored as the last selection, at once or after a delay while searching. The state lives
 * in EditWindowContent, notably m_selectedEntry, m_isEditing and m_isSearching, so the selection
 * has to be handled before editing can act on it.
 */
#include "mainwindow/EditWindowDetailDisplay.h"

#include "mainwindow/BlockingOperation.h"
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/datamodel/DMPreferences.h"
#include "platform/datamodel/DMSql.h"
#include "mainwindow/EditWindowContent.h"
#include "util/KeyloftPaths.h"
#include "platform/foundation/Logging.h"
#include "mainwindow/MainWindowSearch.h"
#include "mainwindow/MainWindowStatistics.h"
#include "mainwindow/ModelObserver.h"
#include "editor/MVEntryInfoPanelController.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldsTableView.h"
#include "attachments/OLImageViewController.h"
#include "editor/OLNoteViewController.h"
#include "controls/OLTableView.h"
#include "mainwindow/SearchHitHighlight.h"
#include "mainwindow/TouchRule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

void EditWindowDetailDisplay::respondToEntrySelection() {
    const int row = m_content.selectedEntryRow();
    DMEntryPtr entry;
    if (row >= 0) {
        entry = m_content.m_entryModel.mapping().entryAtRow(row, "respondToEntrySelection");
        // A heading row has no entry, which is expected and ends in the empty view without a log
        // line; a row that is neither heading nor entry is logged first.
        if (!entry && !m_content.m_entryModel.mapping().isGroupRow(row))
            qCWarning(lcMainWindow, "Out of bounds index in respondToEntrySelection %li", long(row));
    }
    if (!entry) {
        m_content.m_selectedEntry.reset();
        if (m_content.m_entryInfoPanel)
            m_content.m_entryInfoPanel->setEntry({});
        showEmptySelectionView();
        m_content.setCanEditEntry(false);
        return;
    }
    m_content.m_selectedEntry = entry;
    // Filling the list observes only the entries already read, so a result that was listed by key
    // alone joins the observer here, on its first selection.
    if (m_content.m_isSearching)
        m_content.m_observer->observe(entry); // a result read when it was first shown
    // A failed load is logged and the entry is still shown with whatever it holds.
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
    if (m_content.m_entryInfoPanel)
        m_content.m_entryInfoPanel->setEntry(entry);
    saveEntrySelection(entry);
    m_content.setCanEditEntry(true);
    m_content.m_entriesView->scrollTo(m_content.m_entryModel.index(row, 0));
    if (entry->isFavorite() && m_content.selectedCategoryRow() == CategoryListRows::Favorites)
        MainWindowStatistics::report(MainWindowStatistics::ShowFavoriteEntry);
    if (m_content.m_isSearching)
        highlightSearchHit(entry);
}

// The state takes the counter before it is raised at the end, so the rule sees how far it had got
// before this display: with the counter at 3 it gets 3, and the next display gets 4. The counter
// rises whether or not the look was recorded. A failed write is logged and does not keep the entry
// from being shown.
void EditWindowDetailDisplay::recordTouchIfWanted(const DMEntryPtr& entry, bool image) {
    QWidget* focus = QApplication::focusWidget();
    TouchState state;
    state.reloadingData = m_content.m_reloadingData;
    state.shownSinceUnlock = m_content.m_ignoreTouchedAt;
    state.categoryRow = m_content.selectedCategoryRow();
    state.firstResponderIsButton = qobject_cast<QAbstractButton*>(focus) != nullptr;
    state.firstResponderIsSearchField = focus == m_content.m_searchField;
    state.imageEntry = image;
    if (shouldRecordTouch(state)) {
        try {
            entry->updateTouchedHistory();
        } catch (const DataModelException& failure) {
            qCWarning(lcMainWindow).noquote() << "Could not record a look at an entry:" << failure.what();
        }
    }
    ++m_content.m_ignoreTouchedAt;
}

void EditWindowDetailDisplay::showEntryView(const DMEntryPtr& entry) {
    OLEditingViewController* editor = m_content.m_detailPane->entryEditor();
    editor->setEntry(entry);
    editor->setEditingDelegate(&m_content);
    recordTouchIfWanted(entry, false);
    m_content.m_detailPane->showEntryView();
    if (auto* full = qobject_cast<OLEntryViewController*>(editor)) {
        // Protected fields are masked before the view is rebuilt and again after the first row is
        // selected, so the display ends masked whatever those two steps did.
        full->setShowProtectedFields(false);
        full->updateView();
        if (full->fieldsView()->model() && full->fieldsView()->model()->rowCount() > 0)
            full->fieldsView()->selectRow(0);
        full->setShowProtectedFields(false);
    }
}

void EditWindowDetailDisplay::showNoteView(const DMEntryPtr& entry) {
    // Empties the entry editor, so that it does not keep the previous entry behind the note.
    m_content.m_detailPane->entryEditor()->setEntry({});
    OLNoteViewController* editor = m_content.m_detailPane->noteEditor();
    editor->setEntry(entry);
    editor->setEditingDelegate(&m_content);
    recordTouchIfWanted(entry, false);
    m_content.m_detailPane->showNoteView();
    // A search that matched inside the note shows its first match there.
    const DMFieldPtr note = entry ? entry->noteField() : DMFieldPtr();
    // Trimmed and compared without case, so " Bank " finds "bank". The test for empty text is
    // needed because every string contains the empty one.
    const QString searched = m_content.m_searchField ? m_content.m_searchField->text().trimmed() : QString();
    if (note && !searched.isEmpty() && note->value().contains(searched, Qt::CaseInsensitive))
        editor->showSearchHit(searched);
}

void EditWindowDetailDisplay::stopEditingImage() {
    OLImageViewController* viewer = m_content.m_detailPane->imageViewController();
    if (!viewer->isEditing())
        return;
    // Editing has to end before the attachment is read and tested, since the picture tested must
    // be the one editing left behind. An unchanged picture returns early, with no save and its
    // undo stack untouched.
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

void EditWindowDetailDisplay::showImageView(const DMEntryPtr& entry) {
    recordTouchIfWanted(entry, true);
    m_content.m_detailPane->showImageView(entry);
}

void EditWindowDetailDisplay::showEmptySelectionView() {
    m_content.m_detailPane->showEmptySelectionView();
}

// One row for the application's scope, written in one transaction; a failure is logged
// and the selection carries on.
void EditWindowDetailDisplay::saveEntrySelection(const DMEntryPtr& entry) {
    // Starting a running timer restarts it, so each further result selected within the interval
    // replaces the waiting key and puts off the write. Only the last key reaches the database.
    if (m_content.m_isSearching) {
        m_content.m_pendingSelectionKey = entry->key();
        m_content.m_selectionSaveTimer->start();
        return;
    }
    // Outside a search the key is written at once. The waiting one is dropped first, or the timer
    // could later overwrite this newer selection with an older search result.
    m_content.m_selectionSaveTimer->stop();
    m_content.m_pendingSelectionKey.clear();
    writeEntrySelection(entry->key());
}

void EditWindowDetailDisplay::flushEntrySelection() {
    m_content.m_selectionSaveTimer->stop();
    // The exchange empties the waiting key as it hands it over, so a second flush finds nothing to
    // write.
    if (!m_content.m_pendingSelectionKey.isEmpty())
        writeEntrySelection(std::exchange(m_content.m_pendingSelectionKey, QString()));
}

void EditWindowDetailDisplay::writeEntrySelection(const QString& key) {
    SealbaseManager* database = DMSql::database();
    // Without an open database the key is dropped without a log line.
    if (!database || !database->isOpen())
        return;
    DMPreferences preferences(database);
    if (!preferences.setValue(KeyloftPaths::applicationIdentifier(), OLSettingLastEntryGUID, key))
        qCWarning(lcMainWindow) << "Could not store the last selected entry";
}

void EditWindowDetailDisplay::highlightSearchHit(const DMEntryPtr& entry) {
    const int index = entry->firstIndexMatchOfFieldLikeText(m_content.m_searchField->text());
    const SearchRules::Scopes scopes = m_content.m_search->scopes();
    // The index counts as a hit only if it lies within the entry's fields and the search covers
    // fields or labels. With 5 fields and labels searched, index 2 is passed on as 2; with both
    // scopes off, or with index 5, flash gets -1.
    const bool fieldHit = index >= 0 && index < entry->fields().size() && (scopes.fields || scopes.labels);
    if (entry->isNote())
        return; // the note editor marks its own matches
    auto* editor = qobject_cast<OLEntryViewController*>(m_content.m_detailPane->entryEditor());
    if (editor)
        SearchHitHighlight::flash(editor, editor->fieldsView(), editor->nameField(), fieldHit ? index : -1);
}

// One command for both directions: the flag is flipped before anything else acts, so listeners to
// editingChanged and the branches below see the new state. Blocking starts only when editing is
// being left, because that is when a save can follow.
void EditWindowDetailDisplay::editEntry() {
    if (m_content.m_isEditing)
        m_content.m_blocking->start();
    const DMEntryPtr entry = m_content.m_selectedEntry;
    if (!entry) {
        m_content.m_blocking->finish();
        emit m_content.selectionChanged();
        return;
    }
    m_content.m_isEditing = !m_content.m_isEditing;
    emit m_content.editingChanged(m_content.m_isEditing);
    OLEditingViewController* editor = entry->isNote()
                                          ? static_cast<OLEditingViewController*>(m_content.m_detailPane->noteEditor())
                                          : m_content.m_detailPane->entryEditor();
    if (entry->type() == DMEntry::EntryTypeImage) {
        // The picture's save has returned by the time stopEditingImage does, so blocking can end
        // right here instead of waiting for a report as the entry and note editors do.
        if (m_content.m_isEditing)
            m_content.m_detailPane->imageViewController()->startEditing();
        else
            stopEditingImage();
        m_content.m_blocking->finish();
    } else if (m_content.m_isEditing) {
        editor->startEditing();
        MainWindowStatistics::report(entry->isNote() ? MainWindowStatistics::EditNote
                                                     : MainWindowStatistics::EditEntry);
    } else {
        editor->stopEditing(); // its save report finishes the blocking operation
        // Carries out a reload that was held back; the flag is cleared first so that it is
        // requested once.
        if (m_content.m_dataNeedsReload) {
            m_content.m_dataNeedsReload = false;
            m_content.reloadDataLater();
        }
        // The end of the blocking gave the focus back to the field typed in, which the end of
        // editing then hid or made read-only: the editor's view of the shown tab takes it.
        if (auto* entryEditor = qobject_cast<OLEntryViewController*>(editor))
            entryEditor->makeDefaultFirstResponderBasedOnSelectedTab();
    }
    emit m_content.selectionChanged();
}

// Unlike editEntry this does not toggle: editing is off afterwards whatever it was before, and the
// completion is passed on even when nothing was being edited. At most one of the entry and note
// editors is stopped, depending on the selected entry's type.
void EditWindowDetailDisplay::endEditingWithCompletion(std::function<void()> completion) {
    m_content.m_blocking->start();
    m_content.m_isEditing = false;
    if (m_content.m_dataNeedsReload) {
        m_content.m_dataNeedsReload = false;
        m_content.reloadDataLater();
    }
    const DMEntryPtr entry = m_content.m_selectedEntry;
    // Tells whether an editor was stopped whose save report ends the blocking.
    bool editorSaves = false;
    if (entry && entry->type() == DMEntry::EntryTypeImage)
        stopEditingImage();
    if (entry && entry->type() == DMEntry::EntryTypeEntry && m_content.m_detailPane->entryEditor()->isEditing()) {
        editorSaves = true;
        m_content.m_detailPane->entryEditor()->stopEditing();
    } else if (entry && entry->isNote() && m_content.m_detailPane->noteEditor()->isEditing()) {
        editorSaves = true;
        // The note editor takes over the completion. The local one is then reset, because a
        // moved-from std::function is left in an unspecified state and the test below could
        // otherwise run it a second time.
        m_content.m_detailPane->noteEditor()->endEditingWithCompletion(std::move(completion));
        completion = {};
    }
    // With no entry, a picture, or an editor that was not editing, no save report will come, so
    // the blocking ends here.
    if (!editorSaves)
        m_content.m_blocking->finish();
    if (completion)
        completion();
    emit m_content.editingChanged(false);
    emit m_content.selectionChanged();
}
