/*
 * Declares the editor's test classes and a receiver that collects opened addresses. Qt Test finds
 * the private slots through the meta-object and runs them in the order declared here. A slot
 * ending in _data fills the table of rows for the slot of the same name without that ending, which
 * then runs once for each row. The classes that declare init and cleanup have them run around
 * every one of those runs.
 */
#pragma once

#include <QObject>
#include <QUrl>

// Takes the addresses the desktop would open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Addresses are kept in the order they arrive and nothing here clears them, so a receiver used
    // twice still holds the earlier ones.
    QList<QUrl> urls;
public slots:
    // A public slot with a single QUrl argument is what QDesktopServices::setUrlHandler needs; it
    // looks the method up by name at run time, so a rename would not be caught by the compiler.
    void open(const QUrl& url) { urls.append(url); }
};

// The widget-free rules of the fields table: cells, masking, heights, label width, addresses.
class TestFieldRules : public QObject {
    Q_OBJECT
private slots:
    // The two names must stay in step: if only one is renamed, the test runs without its rows.
    void valueCellForField_data();
    void valueCellForField();
    void cellVisibility_data();
    void cellVisibility();
    void rowHeight_data();
    void rowHeight();
    void rowHeightCacheSkipsOneTimePasswords();
    void labelColumnWidth_data();
    void labelColumnWidth();
    void addressToOpen_data();
    void addressToOpen();
    void editorFont();
    void movedIndex_data();
    void movedIndex();
    void newLabelChecks_data();
    void newLabelChecks();
    // This name has no underscore before Data, so Qt Test runs it as a test of its own and not as
    // a table of rows.
    void draggedRowData();
    void noteTitle_data();
    void noteTitle();
};

// The cells on their own.
class TestFieldCells : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void oneTimeCode_data();
    void oneTimeCode();
    void oneTimeCountdownColoursAndPeriod();
    void magnifiedWindowSize_data();
    void magnifiedWindowSize();
    void magnifiedValueShownInClear();
    void magnifiedOneTimeCodeCountsDown();
    void websiteCellOpensAddress();
    void escapePutsTextBack();
    void unnamedLabelShowsEmptyLabel();
    void itemDrawnColumns();
};

// The entry editor over a real database.
class TestEntryEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Qt Test calls cleanup after a failed test too, so what init set up is taken down even when a
    // check ends the test early.
    void cleanup();
    void showsFieldsInOrderWithMaskedSecrets();
    void editingSavesOnceAndEndsSessionOnce();
    void endOfEditingCountsChangedSecretKinds_data();
    void endOfEditingCountsChangedSecretKinds();
    void endingWithoutChangesWritesNothing();
    void failedSaveIsNotReportedAsSaved();
    void undoFieldValueChange();
    void nameAndFavoriteChanges();
    void changesDuringSyncAreNotObserved();
    void rowHeightsCachedAndRecomputed();
    void oneTimePasswordRowMeasuredOnCodeOrSecret();
    void fixedWidthFontSettingChangesFontAndHeights();
    void noteEditorEndsSessionOnEveryEnd();
};

// The entry editor's field commands over a real database.
class TestFieldCommands : public QObject {
    Q_OBJECT
private slots:
    // With a data table, init runs before each row and not just once for the function, so no row
    // may count on what an earlier one left in the database.
    void init();
    void cleanup();
    void addField_data();
    void addField();
    void addFieldOutsideEditingStartsEditing();
    void addFieldMakesMissingPasswordLabel();
    void addedMaskedFieldFollowsUnmasking();
    void addMenuListsLabels();
    void removeField_data();
    void removeField();
    void removeOnlyField();
    void undoRemovalAfterEntryWasSaved();
    void undoAndRedoKeys();
    void moveField_data();
    void moveField();
    void dropsOnlyBetweenOwnRowsWhileEditing();
    void relabel_data();
    void relabel();
    void newLabelPanel();
    void randomPasswords();
    void copyFieldMarksAndClears_data();
    void copyFieldMarksAndClears();
    void toggleMaskingOneField();
    void launchField_data();
    void launchField();
};

// The note editor over a real database, on a fake clock.
class TestNoteEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void namedAfterText_data();
    void namedAfterText();
    void savesWhileTypingAndOnceAtTheEnd();
    void clickInReadOnlyNoteStartsEditing();
    void noteWithoutTextFieldKeepsTyping();
    void showingAnotherNoteKeepsTypedText();
    void rightToLeftNoteAndPasswordSuggestion();
    void failedSaveIsKeptForTheNextSave();
    void detectedLinks_data();
    void detectedLinks();
    void linksOnlyWhileReading();
    void findBar();
};

// The fields table's context menu, double clicks, entry toolbar items and the entry's icon.
class TestFieldMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void contextMenu_data();
    void contextMenu();
    void contextMenuActsOnClickedRow();
    void doubleClick_data();
    void doubleClick();
    void entryToolbarItems();
    void iconThroughSelector();
};
