/*
 * Fetches modes, categories and types through the data model, sorts them and keeps them for the
 * main window, and moves the selection to an entry by its key. A load replaces the lists one after
 * another and then tells the selection target to read them again. The selection works through that
 * same target and falls back on the loaded categories when the entry can't be shown. The lists
 * hold shared pointers, so a caller that took a copy keeps its objects after a clear.
 */
#include "document/OLDocumentLists.h"

#include "document/OLDocument.h"
#include "document/OLEntrySelectionTarget.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMMode.h"
#include "platform/datamodel/DMType.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"
#include "platform/foundation/UserDefaults.h"
#include "util/KeyloftPaths.h"
#include "util/OLAppStateKeys.h"
#include "util/OLPreferenceKeys.h"

#include <QCollator>

#include <algorithm>

namespace {

// Names are compared by the collator, ignoring case, and the stable sort keeps equal names in the
// order they came in: "Mail" and "mail" compare equal, so the one fetched first stays first.
template <class T> void sortByName(QList<QSharedPointer<T>>& list) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&collator](const QSharedPointer<T>& a, const QSharedPointer<T>& b) {
        return collator.compare(a->name(), b->name()) < 0;
    });
}
} // namespace

// Each list is fetched and sorted in a local before it replaces the member. An exception while the
// categories are read therefore leaves the new modes in place, with categories and types as they
// were before.
void OLDocumentLists::loadData() {
    try {
        QList<QSharedPointer<DMMode>> modes = DMMode::getModes();
        sortByName(modes);
        m_modes = modes;
        QList<QSharedPointer<DMCategory>> categories = DMCategory::getCategories();
        sortByName(categories);
        m_categories = categories;
        loadTypes();
    } catch (const DataModelException& exception) {
        qCWarning(lcDocument).noquote()
            << QStringLiteral("WARNING: Execption caught while loading data from database: %1").arg(exception.reason());
        MVMacAlertController alert(
            OLDocument::tr("Error: unable to load database"),
            OLDocument::tr("Keyloft was unable to load your data, consider quitting or restoring from "
                           "backup. Underlying error: %1")
                .arg(exception.reason()),
            MVMacAlertController::Warning);
        alert.addAction(MVAlertAction::actionWithTitle(OLDocument::tr("Dismiss"), MVAlertAction::Default));
        EditWindowController* window = m_document->editWindowController();
        alert.presentAlert(window ? window->window() : nullptr);
    }
    // Outside the try block, so the target also reloads after a failed load and shows whatever the
    // members now hold.
    if (m_selectionTarget)
        m_selectionTarget->reloadData();
}

void OLDocumentLists::loadTypes() {
    loadTypesForSortOrder(int(UserDefaults::standard().integerForKey(OLCustomizeLabelsSortKey)));
}

void OLDocumentLists::loadTypesForSortOrder(int order) {
    QList<QSharedPointer<DMType>> types;
    // Zero means sorted by name; other values mean the highest frequency first. Types with
    // frequencies 3, 7, 3 come out as 7, 3, 3, with the two threes still in the order getTypes
    // gave them.
    if (order != 0) {
        types = DMType::getTypes();
        std::stable_sort(types.begin(), types.end(),
                         [](const QSharedPointer<DMType>& a, const QSharedPointer<DMType>& b) {
                             return a->frequency() > b->frequency();
                         });
    } else {
        types = DMType::getTypesAlphabeticalSort();
        sortByName(types);
    }
    m_types = types;
    m_typesSortOrder = order;
}

void OLDocumentLists::clear() {
    m_categories.clear();
    m_types.clear();
    m_modes.clear();
}

QString OLDocumentLists::lastEntryGUID() const {
    const QVariant value = m_document->sealbaseManager()->scalar(
        QStringLiteral("SELECT value FROM preferences WHERE name = ? AND scope = ?;"),
        {OLSettingLastEntryGUID, KeyloftPaths::applicationIdentifier()});
    // A missing row and a NULL value both become an empty string, which selectEntry ignores.
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

void OLDocumentLists::selectEntry(const QString& guid, bool thenEdit) {
    if (guid.isEmpty() || !m_selectionTarget)
        return;
    QSharedPointer<DMEntry> entry = DMEntry::entryWithKey(guid);
    QSharedPointer<DMCategory> category;
    if (entry) {
        // The entry is loaded before its category key is read, since that key decides which
        // category is looked up.
        entry->load();
        category = DMCategory::categoryWithKey(entry->category_id());
    }
    if (!entry || !category) {
        selectFirstCategoryWithEntries();
        return;
    }
    category->load();
    OLEntrySelectionTarget* target = m_selectionTarget;
    // Queued on the document itself, so the selection is dropped if the document goes first.
    QMetaObject::invokeMethod(
        m_document,
        [target, category, entry, thenEdit, this] {
            // The target may have been replaced or cleared between the queueing and this call; the
            // request is then dropped, and the pointer is compared before it is used.
            if (m_selectionTarget != target)
                return;
            target->selectCategory(category);
            target->selectEntry(entry);
            if (thenEdit)
                target->editEntry();
        },
        Qt::QueuedConnection);
}

// Moves down row by row until the entry list has something to show: if rows 0 and 1 are empty and
// row 2 is not, it stops at 2. Without categories only row 0 is selected. The caller has already
// checked that a target is set.
void OLDocumentLists::selectFirstCategoryWithEntries() {
    const int count = int(m_categories.size());
    int row = 0;
    m_selectionTarget->selectCategoryRow(row);
    while (row < count && m_selectionTarget->entryListIsEmpty())
        m_selectionTarget->selectCategoryRow(++row);
}
