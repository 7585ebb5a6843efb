#pragma once

#include <QSharedPointer>

class DMCategory;
class DMEntry;

// What the document's entry selection after an unlock asks of the main window's lists.
class OLEntrySelectionTarget {
public:
    virtual ~OLEntrySelectionTarget() = default;
    // Rows of the category list (the fixed rows come first).
    virtual void selectCategoryRow(int row) = 0;
    virtual bool entryListIsEmpty() const = 0;
    virtual void selectCategory(const QSharedPointer<DMCategory>& category) = 0;
    virtual void selectEntry(const QSharedPointer<DMEntry>& entry) = 0;
    // Puts the selected entry into editing.
    virtual void editEntry() = 0;
    // The lists show the document's loaded data again.
    virtual void reloadData() {}
};
