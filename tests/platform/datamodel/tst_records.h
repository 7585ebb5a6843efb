/*
 * Declares the Qt Test slots for data model records: private slots run in declaration order, and a
 * _data slot fills its namesake's table.
 */
#pragma once

#include <QObject>

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void cleanSaveWritesNothing();
    void endSessionFlag_data();
    void endSessionFlag();
    void fieldsAndAttachmentsRoundTrip();
    void fetches();
    void fetchedEntriesMatchTheirRows();
    void search_data();
    void search();
    void touchedHistoryFeedsRecents();
    void findOrCreateGivesSameKey();
    void pasteboardRoundTrip();
    void destroyRemovesOwnedRows();
};
