#pragma once

#include <QString>

// The rows of the category list: four fixed lists, the heading of the categories, then the
// categories themselves (category i at row i + FirstCategory).
class CategoryListRows {
public:
    enum Row { Favorites = 0, Recents = 1, Journal = 2, History = 3, Heading = 4, FirstCategory = 5 };

    static int rowCount(int categoryCount) { return categoryCount + FirstCategory; }
    static int categoryIndexForRow(int row) { return row - FirstCategory; }
    static int rowForCategoryIndex(int index) { return index + FirstCategory; }
    static bool isCategoryRow(int row) { return row >= FirstCategory; }
    static bool isGroupRow(int row) { return row == Heading; }
    // The cell identifier of the row's view.
    static QString cellIdentifier(int row);
    // The title of a fixed row (empty for category rows).
    static QString fixedRowTitle(int row);
};
