#pragma once

#include "platform/datamodel/DMEntry.h"

#include <QList>
#include <QString>

class QListView;
class QObject;
class QStandardItemModel;
class QTableView;

// The two lists of the quick-access panel: the entries found for the search (favourites first,
// then by name) and the fields of the entry shown in detail. It holds what they show, so that
// the panel can forget it all when the database locks. The lists are attached once the panel's
// window is loaded; before that they are empty.
class OLHKEntryLists {
public:
    // The entries that match the text, sorted as the panel lists them (none for an empty text).
    static QList<DMEntryPtr> search(const QString& text);

    // Fills the views' models, which live as long as modelParent.
    void attach(QListView* resultsView, QTableView* fieldsView, QObject* modelParent);

    QList<DMEntryPtr> results() const { return m_results; }
    // Lists the entries and selects the first.
    void setResults(const QList<DMEntryPtr>& results);
    DMEntryPtr selectedEntry() const;
    // Moves the selection in the results; a beep at either end.
    void moveSelection(int delta);

    DMEntryPtr detailsEntry() const { return m_detailsEntry; }
    // Shows the entry's fields (its associations already loaded).
    void setDetailsEntry(const DMEntryPtr& entry);
    DMFieldPtr selectedField() const;
    // The row of the shown entry's field with this key (the last such; 0 when none).
    int fieldRowForKey(const QString& key) const;
    // Selects the row when the entry has fields.
    void selectFieldRow(int row);

    void clear();

private:
    void reloadFields();

    QListView* m_resultsView = nullptr;
    QTableView* m_fieldsView = nullptr;
    QStandardItemModel* m_resultsModel = nullptr;
    QStandardItemModel* m_fieldsModel = nullptr;
    QList<DMEntryPtr> m_results;
    DMEntryPtr m_detailsEntry;
};
