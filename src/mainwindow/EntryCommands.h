#pragma once

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class EditWindowContent;
class OLEditCategorySheetController;
class OLTypesSheetController;
class OLTableView;
class QWidget;

// The commands that create, move and delete entries and categories in the main window.
// Bulk work saves or destroys without ending the sync session and ends it once at the end.
class EntryCommands : public QObject {
    Q_OBJECT
public:
    EntryCommands(EditWindowContent* content, QObject* parent = nullptr);
    ~EntryCommands() override;

    void setWindow(QWidget* window) { m_window = window; }

    // The category sheet for a new category: nothing is written before it is confirmed.
    void addCategory();
    // The category sheet for the selected (or clicked) category. A Cancel writes nothing.
    void editCategory() { editCategoryAsNewObject(false); }
    void editCategoryAsNewObject(bool asNewObject);
    // The labels sheet.
    void editTypes();
    void addEntry() { addRecord(DMEntry::EntryTypeEntry); }
    void addNote() { addRecord(DMEntry::EntryTypeNote); }
    void moveEntries();
    void removeCategory();
    void removeEntry();
    // The toolbar's Delete: the selected entries, else the selected categories.
    void deleteSelection();

    // Delete without asking. Rows of the category list; indexes of the shown entry list.
    void performRemoveCategories(const QList<int>& rows, bool endSession = true);
    void performRemoveEntries(const QList<int>& indexes);

    // Files the entries into the category (the move command's and the drop's work). They
    // leave a shown category's list; search results and fixed rows keep them.
    void moveEntriesTo(const QList<DMEntryPtr>& entries, const DMCategoryPtr& category);
    // Ends the sync session once, after bulk work.
    static void endSession();

    OLEditCategorySheetController* editCategorySheetController() const { return m_editCategorySheet.get(); }
    OLTypesSheetController* typesSheetController() const { return m_typesSheet.get(); }

    const QList<DMEntryPtr>& entriesToMove() const { return m_entriesToMove; }
    void clearEntriesToMove() { m_entriesToMove.clear(); }

signals:
    // A delete ran to its end; `failed` records could not be destroyed and stay listed.
    void deletionFinished(int destroyed, int failed);

private:
    void addRecord(int type);
    void finishAddingNewEntry(int type, const DMCategoryPtr& category);
    void chosenCategory(const DMCategoryPtr& category);
    // The choose-category sheet over the window; its answer goes to chosenCategory().
    void chooseCategory(const QList<DMCategoryPtr>& choices);
    void moveTo(const DMCategoryPtr& category);
    // Destroys each record on the database queue, then runs `done` on this thread with the
    // records that really went.
    void destroyOnQueue(const QList<QSharedPointer<DataModel>>& records,
                        std::function<void(const QList<QSharedPointer<DataModel>>&)> done);
    void reportFailedDeletion(int failed);
    void showCategorySheet(const DMCategoryPtr& category, int mode, std::function<void(int)> ended);

    EditWindowContent* m_content;
    QPointer<QWidget> m_window;
    std::unique_ptr<OLEditCategorySheetController> m_editCategorySheet;
    std::unique_ptr<OLTypesSheetController> m_typesSheet;
    QList<DMEntryPtr> m_entriesToMove;
    int m_newRecordType = DMEntry::EntryTypeEntry;
};
