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
    void init();
    void cleanup();
    void keyloftCSVRoundTrip();
    void plainCSVKeepsCellsWhole();
    void iconsNeedTheManifest();
    void failingFilesLeaveNothing_data();
    void failingFilesLeaveNothing();
    void dataModelFailureReportsItsReason();
    void delegateEventOrder_data();
    void delegateEventOrder();
};
