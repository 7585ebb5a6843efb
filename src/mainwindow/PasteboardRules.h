#pragma once

#include "controls/OLTableAction.h"

#include <QList>
#include <Qt>

// The rules of the two lists' edit commands and of a drop of entries on the category list,
// gathered so that they run without a widget.
class PasteboardRules {
public:
    enum class Table { Categories, Entries, Other };

    struct CommandState {
        Table table = Table::Other;
        bool blocking = false;              // a blocking operation runs, or a large changeset is applied
        bool sessionBlocksDatabase = false; // the sync session holds the database: no paste
        QList<int> targets;                 // category rows, or list indexes of the entry list
        int selectedCategoryRow = -1;
        bool pasteboardHasEntries = false;
        bool pasteboardHasCategories = false;
    };
    // Whether the command is on, first rule that applies.
    static bool validateAction(OLTableAction action, const CommandState& state);
    // The paste rule alone.
    static bool validatePaste(const CommandState& state);

    struct DropState {
        bool onCategoryList = false;
        bool fromEntryList = false; // the drag's source is this window's entry list
        bool onRow = false;         // on a row, not between rows
        int row = -1;
        int rowCount = 0;                  // rows of the category list
        int selectedEntryCategoryRow = -1; // the row of the selected entry's category
    };
    // Move onto Favorites or another category; none everywhere else.
    static Qt::DropAction validateDrop(const DropState& state);
};
