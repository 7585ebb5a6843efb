/*
 * Declares the Qt Test classes for the CSV reader, the CSV format, the text rules and the import
 * operations. Qt Test finds the private slots through the meta-object and runs them in the order
 * declared here. A slot ending in _data is not a test: it fills the table for the slot of the same
 * name without that ending, which then runs once per row. The pair is matched by name alone, so
 * rename both together.
 */
#pragma once

#include <QObject>

class TestCSVReader : public QObject {
    Q_OBJECT
private slots:
    void records_data();
    void records();
    void nullCellInHeaderFails();
    void recordLimits_data();
    void recordLimits();
    void eventsArriveOnTheCallingThread();
    void rowCounter_data();
    void rowCounter();
};

class TestKeyloftCSVFormat : public QObject {
    Q_OBJECT
private slots:
    void escapeForCSV_data();
    void escapeForCSV();
    void headerCells_data();
    void headerCells();
    void labelHeaders();
    void joinValues_data();
    void joinValues();
    void innerFields_data();
    void innerFields();
    void favorite_data();
    void favorite();
};

class TestImportOperation : public QObject {
    Q_OBJECT
private slots:
    /* Qt Test calls this before each test and each data row, and cleanup afterwards, even when the
       test failed. */
    void init();
    void cleanup();
    void keyloftCSVRoundTrip();
    void plainCSVKeepsCellsWhole();
    void iconsNeedTheManifest();
    void failingFilesLeaveNothing_data();
    void failingFilesLeaveNothing();
    void dataModelFailureReportsItsReason();
    void aSaveDuringAFailingImportStays();
    void delegateEventOrder_data();
    void delegateEventOrder();
};

class TestImportTextRules : public QObject {
    Q_OBJECT
private slots:
    void integerValue_data();
    void integerValue();
    void typedNotes_data();
    void typedNotes();
    void colonLines();
    void pairs_data();
    void pairs();
};

class TestVendorImports : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lastPass();
    void lastPassHeaderOnlyKeepsTheFixedLabels();
    void onePassword();
    void onePasswordWithoutTypeColumn();
    void bitwarden();
    void bitwardenWithReprompt();
    void mSecure();
    void keepass();
    void enpass();
    void keeper();
    void roboform();
    void existingLabelsAreReused();
    void progress_data();
    void progress();
    void malformedFilesLeaveNothing_data();
    void malformedFilesLeaveNothing();
};
