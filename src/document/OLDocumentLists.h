#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>

class DMCategory;
class DMMode;
class DMType;
class OLDocument;
class OLEntrySelectionTarget;

// The document's data lists after an unlock (modes, categories and types, sorted for the main
// window's lists) and the selection in those lists: the last entry shown, and the selection or
// edit of one entry by its key. Owned by the document.
class OLDocumentLists {
public:
    explicit OLDocumentLists(OLDocument* document) : m_document(document) {}

    void loadData();
    void loadTypes();
    void loadTypesForSortOrder(int order);
    // The lock lets go of the lists.
    void clear();

    QList<QSharedPointer<DMMode>> modes() const { return m_modes; }
    QList<QSharedPointer<DMCategory>> categories() const { return m_categories; }
    QList<QSharedPointer<DMType>> types() const { return m_types; }
    int typesSortOrder() const { return m_typesSortOrder; }

    OLEntrySelectionTarget* selectionTarget() const { return m_selectionTarget; }
    void setSelectionTarget(OLEntrySelectionTarget* target) { m_selectionTarget = target; }

    QString lastEntryGUID() const;
    // Selects the entry and its category (then opens it for editing when `thenEdit`), queued on
    // the document; the first category with entries when the entry or its category is gone.
    void selectEntry(const QString& guid, bool thenEdit);

private:
    void selectFirstCategoryWithEntries();

    OLDocument* m_document;
    OLEntrySelectionTarget* m_selectionTarget = nullptr;
    QList<QSharedPointer<DMMode>> m_modes;
    QList<QSharedPointer<DMCategory>> m_categories;
    QList<QSharedPointer<DMType>> m_types;
    int m_typesSortOrder = 0;
};
