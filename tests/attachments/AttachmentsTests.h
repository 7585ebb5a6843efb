/*
 * Declares the QtTest classes of the attachment tests in a header, so that their slots can be
 * defined in separate sources and one main can name them all. QtTest finds the private slots
 * through the meta-object and runs them in the order declared here. A slot ending in _data fills
 * the table for the test of the same name, which then runs once per row, so the two names must
 * stay in step.
 */
#pragma once

#include <QObject>

// The widget-free rules of the attachment views and commands.
class TestAttachmentRules : public QObject {
    Q_OBJECT
private slots:
    void fittedThumbnailSize_data();
    void fittedThumbnailSize();
    void baseNameSelection_data();
    void baseNameSelection();
    void pastedItemNames();
    void attachmentSet_data();
    void attachmentSet();
};

// Files on their way to becoming attachments.
class TestAttachmentImport : public QObject {
    Q_OBJECT
private slots:
    void readsRegularFileKeepingItsName();
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    // Changes the static size limit shared by all imports, so its place among the slots matters.
    void sizeLimit();
    void compressionShrinksLargeImages();
    void compressionOfAPdfFails();
    void attachmentGetsThumbnail();
};

// The grid, the list, the name fields and the drop target.
class TestAttachmentViews : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, with cleanup after it, so no row inherits another's
    // widgets.
    void init();
    void cleanup();
    void keys_data();
    void keys();
    void menuValidation_data();
    void menuValidation();
    void gridRowsStartAtTheLeftInset();
    void contextClickSetsClickedIndex();
    void switchingViewsKeepsSelection();
    void nameFieldSelectsBaseName_data();
    void nameFieldSelectsBaseName();
    void emptiedNameStaysInEditing();
    void dropAcceptsOnlySupportedFiles_data();
    void dropAcceptsOnlySupportedFiles();
    void thumbnailArrivesWithoutReset();
};

// The viewer windows, the exporter and the compression sheet.
class TestAttachmentViewers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowSizing_data();
    void windowSizing();
    void eachKindGetsItsViewer();
    void hostileImagesShowTheDocumentIcon_data();
    void hostileImagesShowTheDocumentIcon();
    void pdfPagesInTheTitle();
    void closeKeysAndLock();
    void windowsOfOneCommandCascade();
    void replacedImageIsJpegAndUndoable();
    void doubleClickOnlyWhileEditing();
    void exportNamesAndModes();
    void exportFlow();
    void exportWriteFailure();
    void compressionSheetCountsAndHandsBack();
    void cancelledCompressionHandsNothingBack();
    void otherFilesOpenOnlyAsPrivateCopies();
};
