#pragma once

#include "platform/datamodel/DMEntry.h"
#include "mainwindow/EntryListMapping.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

class EditWindowContent;

// What the entry list shows: the entries of the selected category row (with the add
// button's command and the sort order that row takes) or the results of a search, and
// the observation of what is shown.
class EditWindowEntryListFill {
    Q_DECLARE_TR_FUNCTIONS(EditWindowContent)
public:
    explicit EditWindowEntryListFill(EditWindowContent& content) : m_content(content) {}

    void respondToCategorySelection();
    void showSearchResults(const QList<DMEntryPtr>& results, const QStringList& unreadKeys);
    void extendSearchResults(const QList<DMEntryPtr>& results, const QStringList& unreadKeys);

private:
    void selectFirstEntryOrRespond();
    void setShownEntries(const QList<DMEntryPtr>& entries, EntryListMapping::Mode mode,
                         const QStringList& unreadKeys = {});
    void observeShownEntries();

    EditWindowContent& m_content;
};
