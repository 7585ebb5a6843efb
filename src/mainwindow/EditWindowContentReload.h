#pragma once

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"

#include <QList>

class EditWindowContent;

// The content's lists as they follow changes: reloads (after the window's own changes and
// after outside ones, keeping the selection and what the entry editor showed), label
// changes, and the favourite and name changes the model observer reports.
class EditWindowContentReload {
public:
    explicit EditWindowContentReload(EditWindowContent& content) : m_content(content) {}

    void reloadData();
    void doReloadAfterOutsideChanges();
    void reloadAfterOutsideChanges();
    void typesDidChange();
    void entryFavoriteChanged(const DMEntryPtr& entry, bool favorite);
    void entryRenamed(const DMEntryPtr& entry);
    void categoryRenamed(const DMCategoryPtr& category);

private:
    void setCategories(const QList<DMCategoryPtr>& categories);
    // The source's categories, or all of the database's (`fromSource` false or no source).
    QList<DMCategoryPtr> loadCategories(bool fromSource = true) const;

    EditWindowContent& m_content;
};
