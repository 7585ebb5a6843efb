/*
 * Declares the Qt Test classes for the exports, one per source file of tests. Qt Test finds the
 * tests through the private slots, so a new test has to be declared here as a slot. A slot ending
 * in "_data" fills the table for the slot of the same name, which then runs once per row.
 */
#pragma once

#include <QObject>

class TestExportFileNames : public QObject {
    Q_OBJECT
private slots:
    void component_data();
    void component();
    void uniqueNames_data();
    void uniqueNames();
};

class TestExportOperation : public QObject {
    Q_OBJECT
private slots:
    void operationName_data();
    void operationName();
    void baseRunFails();
    void failingWriteIsReported_data();
    void failingWriteIsReported();
    void unforeseenExceptionIsTheExportsFailure();
    void plainTextFailureNamesItsStep_data();
    void plainTextFailureNamesItsStep();
    void replacesWithOwnerOnlyFile_data();
    void replacesWithOwnerOnlyFile();
};

class TestCSVExport : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void cells_data();
    void cells();
    void scope_data();
    void scope();
};

class TestPlainTextExport : public QObject {
    Q_OBJECT
private slots:
    void listing();
    void wholeDatabaseInPages_data();
    void wholeDatabaseInPages();
    void listKeepsItsOrder();
};

class TestImageExport : public QObject {
    Q_OBJECT
private slots:
    /* Qt Test calls init and cleanup around each row of a test, so rows share no files. */
    void init();
    void cleanup();
    void archiveTree();
    void hostileNamesStayInside_data();
    void hostileNamesStayInside();
    void leftoverTreeIsNotFollowed();
    void noAttachments_data();
    void noAttachments();
};
