// The main window's File, Entry and View menus, the lists' context menus and the entry commands they
// reach.

#include "mainwindow/EditWindowMenus.h"

#include "controls/OLShortcutPrecedence.h"
#include "controls/OLTableView.h"
#include "editor/MVEntryInfoPanelController.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"
#include "editor/OLQuickLookWindowController.h"
#include "mainwindow/CategoryListRows.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/EditWindowImportExport.h"
#include "mainwindow/EntryCommands.h"
#include "mainwindow/MainWindowStatistics.h"
#include "mainwindow/MainWindowToolbar.h"
#include "mainwindow/MainWindowValidation.h"
#include "platform/foundation/Logging.h"
#include "util/ApplicationDelegate.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {
// Gives null both when there is no content and when the detail pane's editor is not an
// OLEntryViewController, so callers need just one check. The detail pane itself is used unchecked
// and must exist whenever the content does.
OLEntryViewController* entryEditorOf(EditWindowContent* content) {
    return content ? qobject_cast<OLEntryViewController*>(content->detailPane()->entryEditor()) : nullptr;
}

// Key under which updateMaskingToolbarItem looks up the toolbar's masking action; when the lookup
// yields null, the update is skipped without any message.
const QString MaskingItem = QStringLiteral("OLToolbarMaskingItemIdentifier");

// The commands on the editor's selected field, which the editor validates and carries out.
bool isFieldCommand(const QString& action) {
    // These names get the editor's own validation in validateMenuItems and are routed to
    // performFieldCommand. A name added here also needs its own branch there, because the last
    // branch there launches the field.
    return action == QLatin1String("toggleMasking") || action == QLatin1String("launchField") ||
           action == QLatin1String("reviewPassword");
}
} // namespace

// Only the reference to the window is stored; the menus come later from installMenus and
// installContextMenus. Their connections use the window as context but capture this object, so it
// must stay alive as long as those actions can fire.
EditWindowMenus::EditWindowMenus(EditWindowController& window) : m_window(window) {}

EditWindowMenus::~EditWindowMenus() = default;

// Acts only when the editor shows an entry of type EntryTypeEntry; anything else is ignored.
// Callers must filter with isFieldCommand first, since a name that is neither toggleMasking nor
// reviewPassword is treated as launchField.
void EditWindowMenus::performFieldCommand(const QString& action) {
    OLEntryViewController* editor = entryEditorOf(m_window.m_content.get());
    if (!editor || !editor->entry() || editor->entry()->type() != DMEntry::EntryTypeEntry)
        return;
    if (action == QLatin1String("toggleMasking"))
        editor->toggleMasking();
    else if (action == QLatin1String("reviewPassword"))
        editor->reviewPassword();
    else
        editor->launchField();
    // The command may have changed what is masked, so the toolbar's check mark and the menu titles
    // are read again from the editor.
    updateMaskingToolbarItem();
    validateMenuItems();
}

// Builds the menus once: m_entryMenu doubles as the mark that this has run, so a second call, like
// a null bar, changes nothing.
void EditWindowMenus::installMenus(QMenuBar* bar) {
    if (m_entryMenu || !bar)
        return;
    m_window.window();
    new OLShortcutPrecedence(m_window.window(), bar);
    // One string ties an item together: it is the object name, the key in m_menuActions and the
    // argument of performMenuCommand. The triggered handler copies the string because it outlives
    // this function.
    auto add = [this](QMenu* menu, const QString& action, const QString& title, const QKeySequence& shortcut = {}) {
        QAction* item = menu->addAction(title);
        item->setObjectName(action);
        item->setShortcut(shortcut);
        QObject::connect(item, &QAction::triggered, &m_window, [this, action] { performMenuCommand(action); });
        m_menuActions.append({action, item});
        return item;
    };
    m_fileMenu = new QMenu(tr("&File"), bar);
    // An empty action name in the command list stands for a separator. Capturing by reference is
    // fine here because this helper is called only inside installMenus.
    const auto addCommands = [&](QMenu* menu, const QList<EditWindowImportExport::Command>& commands) {
        for (const EditWindowImportExport::Command& command : commands) {
            if (command.action.isEmpty())
                menu->addSeparator();
            else
                add(menu, command.action, command.title);
        }
    };
    QMenu* importMenu = m_fileMenu->addMenu(tr("Import"));
    importMenu->setObjectName(QStringLiteral("importMenu"));
    addCommands(importMenu, EditWindowImportExport::importCommands());
    QMenu* exportMenu = m_fileMenu->addMenu(tr("Export"));
    exportMenu->setObjectName(QStringLiteral("exportMenu"));
    addCommands(exportMenu, EditWindowImportExport::exportCommands());

    m_entryMenu = new QMenu(tr("&Entry"), bar);
    add(m_entryMenu, QStringLiteral("addEntry"), tr("New Entry"), QKeySequence::New);
    add(m_entryMenu, QStringLiteral("addNote"), tr("New Note"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    add(m_entryMenu, QStringLiteral("addCategory"), tr("New Category"));
    add(m_entryMenu, QStringLiteral("editCategory"), tr("Edit Category…"));
    add(m_entryMenu, QStringLiteral("editTypes"), tr("Edit Labels…"));
    m_entryMenu->addSeparator();
    add(m_entryMenu, QStringLiteral("editEntry"), tr("Edit Entry"), QKeySequence(Qt::CTRL | Qt::Key_E));
    // It has to be checkable from the start, because validateMenuItems sets the check mark only on
    // checkable items.
    add(m_entryMenu, QStringLiteral("toggleFavoriteStatus"), tr("Favorite"))->setCheckable(true);
    add(m_entryMenu, QStringLiteral("moveEntries"), tr("Move to Category…"));
    add(m_entryMenu, QStringLiteral("removeCategory"), tr("Delete Category"));
    m_entryMenu->addSeparator();
    // The titles of the field commands are starting texts; validateMenuItems replaces them with
    // the editor's wording once there is an editor to ask.
    add(m_entryMenu, QStringLiteral("addFieldOrAttachment"), tr("Add Field"));
    add(m_entryMenu, QStringLiteral("removeFieldOrAttachments"), tr("Remove Field"));
    add(m_entryMenu, QStringLiteral("toggleAllMaskedFields"), tr("Show All Masked Fields"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    add(m_entryMenu, QStringLiteral("toggleMasking"), tr("Show Field"));
    add(m_entryMenu, QStringLiteral("launchField"), tr("Open"));
    add(m_entryMenu, QStringLiteral("showQuickLook"), tr("Magnify"));
    add(m_entryMenu, QStringLiteral("reviewPassword"), tr("Review Password"));
    m_entryMenu->addSeparator();
    add(m_entryMenu, QStringLiteral("showEntryInfoWindow"), tr("Show Entry Info"));

    m_viewMenu = new QMenu(tr("&View"), bar);
    m_viewMenu->setObjectName(QStringLiteral("viewMenu"));
    add(m_viewMenu, QStringLiteral("toggleToolbarShown"), tr("Hide Toolbar"),
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
    add(m_viewMenu, QStringLiteral("runToolbarCustomizationPalette"), tr("Customize Toolbar…"));

    // The three menus go in after the bar's first menu, in the order of the calls, because each is
    // inserted before the same action. A bar with menus A and B becomes A, File, Entry, View, B.
    // With one menu or none, the null position makes insertMenu append.
    const QList<QAction*> menus = bar->actions();
    QAction* before = menus.size() > 1 ? menus.at(1) : nullptr;
    bar->insertMenu(before, m_fileMenu);
    bar->insertMenu(before, m_entryMenu);
    bar->insertMenu(before, m_viewMenu);
    // State can change without notice while a menu is closed, so items are validated just before
    // they show. File has no commands directly in it, so its two submenus are connected in its
    // place.
    for (QMenu* menu : {importMenu, exportMenu, m_entryMenu, m_viewMenu})
        QObject::connect(menu, &QMenu::aboutToShow, &m_window, [this] { validateMenuItems(); });
    // Actions start out enabled and their shortcuts work with the menus closed, so the rules have
    // to be applied once before any menu opens.
    validateMenuItems();
}

// Searches only the items installMenus made; the context menus' actions are not in m_menuActions.
// Gives null for an unknown name.
QAction* EditWindowMenus::menuAction(const QString& action) const {
    for (const auto& [name, item] : m_menuActions) {
        if (name == action)
            return item;
    }
    return nullptr;
}

// Reads the window's state once, then decides for each item whether it is enabled, visible and
// checked and what its title is. Every item works on its own copy of the state, so an editor
// answer set for one command cannot carry over to the next.
void EditWindowMenus::validateMenuItems() {
    const MainWindowState base = m_window.mainWindowState();
    // The editor counts only while the content screen is showing. On other screens it is null
    // here, and the commands that depend on it get a negative or default answer.
    const OLEntryViewController* editor =
        m_window.m_screens->showingContent() ? entryEditorOf(m_window.m_content.get()) : nullptr;
    const bool editing = editor && editor->isEditing();
    // The application is asked with a colon after the name, so addEntry is looked up as
    // "addEntry:". Without an application delegate, each command counts as not valid during a
    // sync.
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    for (const auto& [action, item] : m_menuActions) {
        MainWindowState state = base;
        // While a sync blocks the database, the application says which commands stay on.
        state.actionValidDuringSync = app && app->isValidActionDuringSync(action + QLatin1Char(':'));
        // The entry editor's own answer for the commands it carries out.
        if (action == QLatin1String("addFieldOrAttachment"))
            state.entryEditorAllows = editing;
        else if (action == QLatin1String("removeFieldOrAttachments"))
            state.entryEditorAllows = editor && editor->canRemoveFieldOrAttachments();
        else if (action == QLatin1String("toggleAllMaskedFields"))
            state.entryEditorAllows = editor && editor->entry();
        // The editor is asked only about its field commands. In all other cases a default
        // MenuItemValidation stands in, and only for a field command is its enabled flag passed on
        // to the window's rules.
        const bool fieldCommand = isFieldCommand(action);
        const OLEntryViewController::MenuItemValidation own =
            editor && fieldCommand ? editor->validateMenuItem(action) : OLEntryViewController::MenuItemValidation{};
        if (fieldCommand)
            state.entryEditorAllows = own.enabled;
        const MenuValidation result = MainWindowValidation::validateMenuItem(action, state);
        item->setEnabled(result.enabled);
        // Either side can hide a field command: the window's rules or the editor. Other commands
        // follow the window's rules alone.
        item->setVisible(!result.hidden && !(fieldCommand && own.hidden));
        // An empty title means no opinion, so the item keeps the text it had.
        if (!own.title.isEmpty())
            item->setText(own.title);
        if (item->isCheckable())
            item->setChecked(result.state == Qt::Checked);
        // Without an editor, the add and remove items keep their last text, while the
        // masked-fields item falls back to its Show wording.
        if (editor && action == QLatin1String("addFieldOrAttachment"))
            item->setText(editor->addFieldOrAttachmentTitle());
        else if (editor && action == QLatin1String("removeFieldOrAttachments"))
            item->setText(editor->removeFieldOrAttachmentsTitle());
        else if (action == QLatin1String("toggleAllMaskedFields"))
            item->setText(editor && editor->showProtectedFields() ? tr("Hide All Masked Fields")
                                                                  : tr("Show All Masked Fields"));
        else if (action == QLatin1String("toggleToolbarShown"))
            item->setText(m_window.m_toolbarCommands->isToolbarShown() ? tr("Hide Toolbar") : tr("Show Toolbar"));
        else if (action == QLatin1String("showQuickLook")) {
            // Uses the same lookup as showQuickLook, so the title names the type of the field that
            // the command would magnify. Without a field or a type, the name part is empty.
            const DMFieldPtr field = magnifyTarget();
            item->setText(tr("Magnify %1").arg(field && field->type() ? field->type()->name() : QString()));
        }
    }
}

// Validates again first, because a shortcut can fire long after a menu was last opened; an unknown
// or disabled action then does nothing. Names that match no branch go to the import and export
// commands, so a new menu item needs its own branch here.
void EditWindowMenus::performMenuCommand(const QString& action) {
    validateMenuItems();
    const QAction* item = menuAction(action);
    if (!item || !item->isEnabled())
        return;
    if (action == QLatin1String("addEntry"))
        m_window.m_commands->addEntry();
    else if (action == QLatin1String("addNote"))
        m_window.m_commands->addNote();
    else if (action == QLatin1String("addCategory"))
        m_window.m_commands->addCategory();
    else if (action == QLatin1String("editCategory"))
        m_window.m_commands->editCategory();
    else if (action == QLatin1String("editTypes"))
        m_window.m_commands->editTypes();
    else if (action == QLatin1String("editEntry"))
        m_window.m_content->editEntry();
    else if (action == QLatin1String("toggleFavoriteStatus"))
        toggleFavoriteStatus();
    else if (action == QLatin1String("moveEntries"))
        m_window.m_commands->moveEntries();
    else if (action == QLatin1String("removeCategory"))
        m_window.m_commands->removeCategory();
    else if (action == QLatin1String("addFieldOrAttachment"))
        addFieldOrAttachment();
    else if (action == QLatin1String("removeFieldOrAttachments"))
        removeFieldOrAttachments();
    else if (action == QLatin1String("toggleAllMaskedFields"))
        toggleAllMaskedFields();
    else if (isFieldCommand(action))
        performFieldCommand(action);
    else if (action == QLatin1String("showQuickLook"))
        showQuickLook();
    else if (action == QLatin1String("showEntryInfoWindow"))
        showEntryInfoWindow();
    else if (action == QLatin1String("toggleToolbarShown"))
        m_window.toggleToolbarShown();
    else if (action == QLatin1String("runToolbarCustomizationPalette"))
        m_window.runToolbarCustomizationPalette();
    else
        m_window.m_importExport->performCommand(action);
}

// Turns the list indexes that the content names as targets into rows and then into entries. Rows
// that hold no entry are dropped, so the result can be shorter than the selection, or empty.
QList<DMEntryPtr> EditWindowMenus::targetEntries() const {
    QList<DMEntryPtr> entries;
    if (!m_window.m_content)
        return entries;
    const EntryListMapping& mapping = m_window.m_content->entryModel()->mapping();
    for (int index : m_window.m_content->targetIndexesForTableView(m_window.m_content->entriesView())) {
        if (DMEntryPtr entry = mapping.entryAtRow(mapping.rowForListIndex(index)))
            entries << entry;
    }
    return entries;
}

// With two favorites and one other entry targeted, the result is one favorite and two others; they
// are not brought to a common value. The targets are collected before the first change, so a list
// that updates meanwhile does not disturb the loop.
void EditWindowMenus::toggleFavoriteStatus() {
    // Each entry flips on its own; the change notifications update Favorites and save.
    for (const DMEntryPtr& entry : targetEntries())
        entry->updateAttribute(QStringLiteral("is_favorite"), !entry->isFavorite(), true);
    // Reported once per command, whatever the number of entries, and also when there were none.
    MainWindowStatistics::report(MainWindowStatistics::ToggleFavorite);
    validateMenuItems();
}

void EditWindowMenus::toggleAllMaskedFields() {
    OLEntryViewController* editor = entryEditorOf(m_window.m_content.get());
    if (!editor || !editor->entry() || editor->entry()->type() != DMEntry::EntryTypeEntry)
        return;
    editor->toggleAllMaskedFields();
    updateMaskingToolbarItem();
    validateMenuItems();
}

// Makes the toolbar button mirror the editor's showProtectedFields. It is unchecked when there is
// no editor, and nothing happens while the toolbar or its masking item is absent.
void EditWindowMenus::updateMaskingToolbarItem() {
    QAction* masking = m_window.m_toolbar ? m_window.m_toolbar->actionForIdentifier(MaskingItem) : nullptr;
    const OLEntryViewController* editor = entryEditorOf(m_window.m_content.get());
    if (!masking)
        return;
    // Must come before setChecked, which takes effect only on a checkable action.
    masking->setCheckable(true);
    masking->setChecked(editor && editor->showProtectedFields());
}

void EditWindowMenus::addFieldOrAttachment() {
    OLEntryViewController* editor = entryEditorOf(m_window.m_content.get());
    if (!editor)
        return;
    // Editing is started first if needed, so that the field is added within an edit. The pointer
    // fetched above is used again afterwards, so editEntry must not replace the editor.
    if (!editor->isEditing())
        m_window.m_content->editEntry();
    editor->addFieldOrAttachment();
}

void EditWindowMenus::removeFieldOrAttachments() {
    OLEntryViewController* editor = entryEditorOf(m_window.m_content.get());
    if (!editor)
        return;
    // Same order as in addFieldOrAttachment: begin the edit, then change the fields through the
    // same editor.
    if (!editor->isEditing())
        m_window.m_content->editEntry();
    editor->removeFieldOrAttachments();
}

// Makes the panel on first use and keeps it. The content receives a plain pointer at that moment,
// so the panel must live as long as the content may use it.
MVEntryInfoPanelController* EditWindowMenus::entryInfoPanelController() {
    if (!m_entryInfoPanel) {
        m_entryInfoPanel = std::make_unique<MVEntryInfoPanelController>();
        if (m_window.m_content)
            m_window.m_content->setEntryInfoPanel(m_entryInfoPanel.get());
    }
    return m_entryInfoPanel.get();
}

void EditWindowMenus::showEntryInfoWindow() {
    MVEntryInfoPanelController* panel = entryInfoPanelController();
    // The entry is set before the panel shows, so it does not open on the previous one; without
    // content it is set to null.
    panel->setEntry(m_window.m_content ? m_window.m_content->selectedEntry() : DMEntryPtr());
    panel->show();
    panel->raise();
    panel->activateWindow();
}

DMFieldPtr EditWindowMenus::magnifyTarget() const {
    const OLEntryViewController* editor = m_window.shownEntryEditor();
    if (!editor || !editor->entry())
        return {};
    // A clicked row wins over the selected field. The range check catches both no click and a row
    // that has since gone: with five rows, 0 to 4 are used, while -1 or 5 falls back to the
    // selection.
    const int clicked = editor->fieldsView()->clickedRow();
    if (clicked >= 0 && clicked < editor->fieldsModel()->rowCount())
        return editor->fieldsModel()->fieldAtRow(clicked);
    return editor->selectedField();
}

// The magnifier window is destroyed, but the info panel is only emptied and hidden, because the
// content may still hold the pointer given to it in entryInfoPanelController.
void EditWindowMenus::closeEntryWindows() {
    m_quickLookWC.reset();
    if (m_entryInfoPanel) {
        m_entryInfoPanel->setEntry({});
        m_entryInfoPanel->hide();
    }
}

void EditWindowMenus::showQuickLook() {
    const DMFieldPtr field = magnifyTarget();
    if (!m_window.m_content || !m_window.m_content->selectedEntry() || !field) {
        QApplication::beep();
        return;
    }
    // Each use makes a new window; the one kept before goes.
    m_quickLookWC = std::make_unique<OLQuickLookWindowController>();
    // The field is set before the window shows. The controller then lives until the next use
    // replaces it or closeEntryWindows resets it.
    m_quickLookWC->setField(field);
    m_quickLookWC->showMagnified(m_window.window());
    MainWindowStatistics::report(MainWindowStatistics::Magnify);
}

namespace {
// The title is source text that is only marked for translation here; tr translates it when
// installContextMenus builds the menu.
struct MenuItem {
    const char* action;
    const char* title;
};

// The lists' context menus; a null action is a separator. The edit commands (copy, cut, paste,
// delete) are the table's own and follow its validation; the others follow the menu rules.
const MenuItem EntryListItems[] = {
    {"editEntry", QT_TRANSLATE_NOOP("EditWindowController", "Edit Entry")},
    {"toggleFavoriteStatus", QT_TRANSLATE_NOOP("EditWindowController", "Favorite")},
    {"moveEntries", QT_TRANSLATE_NOOP("EditWindowController", "Move to Category…")},
    {nullptr, nullptr},
    {"copy", QT_TRANSLATE_NOOP("EditWindowController", "Copy")},
    {"cut", QT_TRANSLATE_NOOP("EditWindowController", "Cut")},
    {"paste", QT_TRANSLATE_NOOP("EditWindowController", "Paste")},
    {nullptr, nullptr},
    {"delete", QT_TRANSLATE_NOOP("EditWindowController", "Delete")},
};
// Has no Cut, unlike the entry list. The category commands share their names with the Entry menu,
// so the same rules validate them.
const MenuItem CategoryListItems[] = {
    {"editCategory", QT_TRANSLATE_NOOP("EditWindowController", "Edit Category…")},
    {"addCategory", QT_TRANSLATE_NOOP("EditWindowController", "New Category")},
    {nullptr, nullptr},
    {"copy", QT_TRANSLATE_NOOP("EditWindowController", "Copy")},
    {"paste", QT_TRANSLATE_NOOP("EditWindowController", "Paste")},
    {nullptr, nullptr},
    {"delete", QT_TRANSLATE_NOOP("EditWindowController", "Delete")},
};

// Separates the commands the table validates and runs itself from the rest. Other sends a command
// to the window's menu rules and to the name checks in performContextCommand.
OLTableAction tableAction(const QString& action) {
    if (action == QLatin1String("copy"))
        return OLTableAction::Copy;
    if (action == QLatin1String("cut"))
        return OLTableAction::Cut;
    if (action == QLatin1String("paste"))
        return OLTableAction::Paste;
    if (action == QLatin1String("delete"))
        return OLTableAction::Delete;
    return OLTableAction::Other;
}
} // namespace

// Needs the content and both of its tables to exist. The items parameter is generic so that each
// array arrives with its length, which the loop over it requires.
void EditWindowMenus::installContextMenus() {
    auto build = [this](OLTableView* table, const auto& items) {
        auto* menu = new QMenu(table);
        menu->setObjectName(table->objectName() + QStringLiteral("Menu"));
        for (const MenuItem& item : items) {
            if (!item.action) {
                menu->addSeparator();
                continue;
            }
            const QString action = QLatin1String(item.action);
            QAction* entry = menu->addAction(tr(item.title));
            // The object name carries the action name: validateContextMenu reads it back, and
            // performContextCommand finds the item by it.
            entry->setObjectName(action);
            entry->setCheckable(action == QLatin1String("toggleFavoriteStatus"));
            QObject::connect(entry, &QAction::triggered, &m_window,
                             [this, table, action] { performContextCommand(table, action); });
        }
        QObject::connect(menu, &QMenu::aboutToShow, &m_window, [this, table] { validateContextMenu(table); });
        table->setMenu(menu);
    };
    build(m_window.m_content->entriesView(), EntryListItems);
    build(m_window.m_content->categoriesView(), CategoryListItems);
}

QMenu* EditWindowMenus::contextMenu(OLTableView* table) {
    return table ? table->menu() : nullptr;
}

// Applies the same rules as the main menus, but with the state adjusted to the row under the
// pointer.
void EditWindowMenus::validateContextMenu(OLTableView* table) {
    QMenu* menu = contextMenu(table);
    if (!menu)
        return;
    MainWindowState state = m_window.mainWindowState();
    // The menu opened on this window's list, over the window: the window is in front.
    state.mainWindowFrontmost = true;
    // A right-click outside the selection acts on the clicked row alone.
    const int clicked = table->clickedRow();
    // With rows 2 and 3 selected, a right-click on row 5 makes the rules judge row 5 alone, while
    // a click on row 3 leaves the selection's state as it was. A clicked row below zero also
    // changes nothing.
    if (table == m_window.m_content->categoriesView() && clicked >= 0 &&
        !m_window.m_content->selectedCategoryRows().contains(clicked)) {
        state.selectedCategoryRow = clicked;
        state.onlyCategoryRowsSelected = CategoryListRows::isCategoryRow(clicked);
    }
    for (QAction* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        const QString action = item->objectName();
        const OLTableAction edit = tableAction(action);
        // The table's own commands are only enabled or disabled; they skip the hiding and check
        // marks below.
        if (edit != OLTableAction::Other) {
            item->setEnabled(table->validateUserInterfaceItem(edit));
            continue;
        }
        // The state is shared by all items of this loop, but this is the only part that varies,
        // and it is set anew for each item. Without an application delegate, the value from
        // mainWindowState stands.
        if (ApplicationDelegate* app = ApplicationDelegate::shared())
            state.actionValidDuringSync = app->isValidActionDuringSync(action + QLatin1Char(':'));
        const MenuValidation result = MainWindowValidation::validateMenuItem(action, state);
        item->setEnabled(result.enabled);
        item->setVisible(!result.hidden);
        if (item->isCheckable())
            item->setChecked(result.state == Qt::Checked);
    }
}

// Validates again before acting, as performMenuCommand does, so a command that has become invalid
// since the menu opened is dropped.
void EditWindowMenus::performContextCommand(OLTableView* table, const QString& action) {
    validateContextMenu(table);
    const QMenu* menu = contextMenu(table);
    const QAction* item = menu ? menu->findChild<QAction*>(action) : nullptr;
    if (!item || !item->isEnabled())
        return;
    // Each table command returns from here, so only names that tableAction calls Other reach the
    // checks below.
    switch (tableAction(action)) {
    case OLTableAction::Copy:
        table->copy(table);
        return;
    case OLTableAction::Cut:
        table->cut(table);
        return;
    case OLTableAction::Paste:
        table->paste(table);
        return;
    case OLTableAction::Delete:
        table->deleteRows(table);
        return;
    default:
        break;
    }
    if (action == QLatin1String("editEntry")) {
        // The clicked entry is edited, selected first when it lies outside the selection.
        const int clicked = table->clickedRow();
        // With rows 4 and 6 selected, a click on row 9 selects 9 before the edit, while a click on
        // 6 keeps both selected.
        if (clicked >= 0 && !m_window.m_content->selectedEntryRows().contains(clicked))
            m_window.m_content->selectEntryRow(clicked);
        m_window.m_content->editEntry();
    } else if (action == QLatin1String("toggleFavoriteStatus")) {
        // No row is selected first here: targetEntries takes its rows from the content's own
        // target indexes for the list.
        toggleFavoriteStatus();
    } else if (action == QLatin1String("moveEntries")) {
        m_window.m_commands->moveEntries();
    } else if (action == QLatin1String("editCategory")) {
        m_window.m_commands->editCategory();
    } else if (action == QLatin1String("addCategory")) {
        m_window.m_commands->addCategory();
    }
}
