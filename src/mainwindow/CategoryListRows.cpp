/*
 * Maps row numbers to the cell identifiers and titles that CategoryListModel hands out. Both
 * lookups switch over the Row enum, so a new fixed row needs a case in each and a higher
 * FirstCategory.
 */
#include "mainwindow/CategoryListRows.h"

#include <QCoreApplication>

QString CategoryListRows::cellIdentifier(int row) {
    switch (row) {
    case Favorites:
        return QStringLiteral("FavoritesCell");
    case Recents:
        return QStringLiteral("RecentsCell");
    case Journal:
        return QStringLiteral("JournalCellView");
    case History:
        return QStringLiteral("HistoryCellView");
    case Heading:
        return QStringLiteral("CategoriesGroupCell");
    default:
        // Rows from 5 up share one identifier; negative rows get an empty one.
        return row > Heading ? QStringLiteral("CategoryCell") : QString();
    }
}

QString CategoryListRows::fixedRowTitle(int row) {
    switch (row) {
    case Favorites:
        // The first argument is the translation context; translations are found only under this
        // exact name.
        return QCoreApplication::translate("EditWindowController", "Favorites");
    case Recents:
        return QCoreApplication::translate("EditWindowController", "Recents");
    case Journal:
        return QCoreApplication::translate("EditWindowController", "Journal");
    case History:
        return QCoreApplication::translate("EditWindowController", "History");
    case Heading:
        return QCoreApplication::translate("EditWindowController", "Categories");
    default:
        return QString();
    }
}
