#pragma once

#include <QCoreApplication>

class EditWindowContent;
class OLEditingViewController;

// Builds the widgets of the main window's content: the search field, the category and
// entry lists with the entry list's footer, the detail pane and the progress bar under
// them, and ties the lists' selections to the content.
class EditWindowContentViews {
    Q_DECLARE_TR_FUNCTIONS(EditWindowContent)
public:
    // `entryEditor` may be null: an OLEntryViewController is made then.
    static void build(EditWindowContent& content, OLEditingViewController* entryEditor);
};
