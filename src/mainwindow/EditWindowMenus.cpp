// The main window's File and Entry menus and the commands it forwards to the entry editor.

#include "mainwindow/EditWindowController.h"

#include "util/ApplicationDelegate.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowImportExport.h"
#include "mainwindow/EntryCommands.h"
#include "platform/foundation/Logging.h"
#include "mainwindow/MainWindowToolbar.h"
#include "mainwindow/MainWindowValidation.h"
#include "editor/MVEntryInfoPanelController.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"
#include "editor/OLQuickLookWindowController.h"
#include "controls/OLShortcutPrecedence.h"
#include "controls/OLTableView.h"
#include "mainwindow/MainWindowStatistics.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {
OLEntryViewController* entryEditorOf(EditWindowContent* content) {
    return content ? qobject_cast<OLEntryViewController*>(content->detailPane()->entryEditor()) : nullptr;
}

const QString MaskingItem = QStringLiteral("OLToolbarMaskingItemIdentifier");

// The commands on the editor's selected field, which the editor validates and carries out.
bool isFieldCommand(const QString& action) {
    return action == QLatin1String("toggleMasking") || action == QLatin1String("launchField") ||
           action == QLatin1String("reviewPassword");
}
} // namespace

void EditWindowController::performFieldCommand(const QString& action) {
    OLEntryViewController* editor = entryEditorOf(m_content.get());
    if (!editor || !editor->entry() || editor->entry()->type() != DMEntry::EntryTypeEntry)
        return;
    if (action == QLatin1String("toggleMasking"))
        editor->toggleMasking();
    else if (action == QLatin1String("reviewPassword"))
        editor->reviewPassword();
    else
        editor->launchField();
    updateMaskingToolbarItem();
    validateMenuItems();
}

void EditWindowController::installMenus(QMenuBar* bar) {
    if (m_entryMenu || !bar)
        return;
    window();
    new OLShortcutPrecedence(window(), bar);
    auto add = [this](QMenu* menu, const QString& action, const QString& title, const QKeySequence& shortcut = {}) {
        QAction* item = menu->addAction(title);
        item->setObjectName(action);
        item->setShortcut(shortcut);
        connect(item, &QAction::triggered, this, [this, action] { performMenuCommand(action); });
        m_menuActions.append({action, item});
        return item;
    };
    m_fileMenu = new QMenu(tr("&File"), bar);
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
    add(m_entryMenu, QStringLiteral("toggleFavoriteStatus"), tr("Favorite"))->setCheckable(true);
    add(m_entryMenu, QStringLiteral("moveEntries"), tr("Move to Category…"));
    add(m_entryMenu, QStringLiteral("removeCategory"), tr("Delete Category"));
    m_entryMenu->addSeparator();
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

    const QList<QAction*> menus = bar->actions();
    QAction* before = menus.size() > 1 ? menus.at(1) : nullptr;
    bar->insertMenu(before, m_fileMenu);
    bar->insertMenu(before, m_entryMenu);
    bar->insertMenu(before, m_viewMenu);
    for (QMenu* menu : {importMenu, exportMenu, m_entryMenu, m_viewMenu})
        connect(menu, &QMenu::aboutToShow, this, &EditWindowController::validateMenuItems);
    validateMenuItems();
}

QAction* EditWindowController::menuAction(const QString& action) const {
    for (const auto& [name, item] : m_menuActions) {
        if (name == action)
            return item;
    }
    return nullptr;
}

void EditWindowController::validateMenuItems() {
    const MainWindowState base = mainWindowState();
    const OLEntryViewController* editor = m_showingContent ? entryEditorOf(m_content.get()) : nullptr;
    const bool editing = editor && editor->isEditing();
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
        const bool fieldCommand = isFieldCommand(action);
        const OLEntryViewController::MenuItemValidation own =
            editor && fieldCommand ? editor->validateMenuItem(action) : OLEntryViewController::MenuItemValidation{};
        if (fieldCommand)
            state.entryEditorAllows = own.enabled;
        const MenuValidation result = MainWindowValidation::validateMenuItem(action, state);
        item->setEnabled(result.enabled);
        item->setVisible(!result.hidden && !(fieldCommand && own.hidden));
        if (!own.title.isEmpty())
            item->setText(own.title);
        if (item->isCheckable())
            item->setChecked(result.state == Qt::Checked);
        if (editor && action == QLatin1String("addFieldOrAttachment"))
            item->setText(editor->addFieldOrAttachmentTitle());
        else if (editor && action == QLatin1String("removeFieldOrAttachments"))
            item->setText(editor->removeFieldOrAttachmentsTitle());
        else if (action == QLatin1String("toggleAllMaskedFields"))
            item->setText(editor && editor->showProtectedFields() ? tr("Hide All Masked Fields")
                                                                  : tr("Show All Masked Fields"));
        else if (action == QLatin1String("toggleToolbarShown"))
            item->setText(isToolbarShown() ? tr("Hide Toolbar") : tr("Show Toolbar"));
        else if (action == QLatin1String("showQuickLook")) {
            const DMFieldPtr field = magnifyTarget();
            item->setText(tr("Magnify %1").arg(field && field->type() ? field->type()->name() : QString()));
        }
    }
}

void EditWindowController::performMenuCommand(const QString& action) {
    validateMenuItems();
    const QAction* item = menuAction(action);
    if (!item || !item->isEnabled())
        return;
    if (action == QLatin1String("addEntry"))
        m_commands->addEntry();
    else if (action == QLatin1String("addNote"))
        m_commands->addNote();
    else if (action == QLatin1String("addCategory"))
        m_commands->addCategory();
    else if (action == QLatin1String("editCategory"))
        m_commands->editCategory();
    else if (action == QLatin1String("editTypes"))
        m_commands->editTypes();
    else if (action == QLatin1String("editEntry"))
        m_content->editEntry();
    else if (action == QLatin1String("toggleFavoriteStatus"))
        toggleFavoriteStatus();
    else if (action == QLatin1String("moveEntries"))
        m_commands->moveEntries();
    else if (action == QLatin1String("removeCategory"))
        m_commands->removeCategory();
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
        toggleToolbarShown();
    else if (action == QLatin1String("runToolbarCustomizationPalette"))
        runToolbarCustomizationPalette();
    else
        m_importExport->performCommand(action);
}

QList<DMEntryPtr> EditWindowController::targetEntries() const {
    QList<DMEntryPtr> entries;
    if (!m_content)
        return entries;
    const EntryListMapping& mapping = m_content->entryModel()->mapping();
    for (int index : m_content->targetIndexesForTableView(m_content->entriesView())) {
        if (DMEntryPtr entry = mapping.entryAtRow(mapping.rowForListIndex(index)))
            entries << entry;
    }
    return entries;
}

void EditWindowController::toggleFavoriteStatus() {
    // Each entry flips on its own; the change notifications update Favorites and save.
    for (const DMEntryPtr& entry : targetEntries())
        entry->updateAttribute(QStringLiteral("is_favorite"), !entry->isFavorite(), true);
    MainWindowStatistics::report(MainWindowStatistics::ToggleFavorite);
    validateMenuItems();
}

void EditWindowController::toggleAllMaskedFields() {
    OLEntryViewController* editor = entryEditorOf(m_content.get());
    if (!editor || !editor->entry() || editor->entry()->type() != DMEntry::EntryTypeEntry)
        return;
    editor->toggleAllMaskedFields();
    updateMaskingToolbarItem();
    validateMenuItems();
}

void EditWindowController::updateMaskingToolbarItem() {
    QAction* masking = m_toolbar ? m_toolbar->actionForIdentifier(MaskingItem) : nullptr;
    const OLEntryViewController* editor = entryEditorOf(m_content.get());
    if (!masking)
        return;
    masking->setCheckable(true);
    masking->setChecked(editor && editor->showProtectedFields());
}

void EditWindowController::addFieldOrAttachment() {
    OLEntryViewController* editor = entryEditorOf(m_content.get());
    if (!editor)
        return;
    if (!editor->isEditing())
        m_content->editEntry();
    editor->addFieldOrAttachment();
}

void EditWindowController::removeFieldOrAttachments() {
    OLEntryViewController* editor = entryEditorOf(m_content.get());
    if (!editor)
        return;
    if (!editor->isEditing())
        m_content->editEntry();
    editor->removeFieldOrAttachments();
}

MVEntryInfoPanelController* EditWindowController::entryInfoPanelController() {
    if (!m_entryInfoPanel) {
        m_entryInfoPanel = std::make_unique<MVEntryInfoPanelController>();
        if (m_content)
            m_content->setEntryInfoPanel(m_entryInfoPanel.get());
    }
    return m_entryInfoPanel.get();
}

void EditWindowController::showEntryInfoWindow() {
    MVEntryInfoPanelController* panel = entryInfoPanelController();
    panel->setEntry(m_content ? m_content->selectedEntry() : DMEntryPtr());
    panel->show();
    panel->raise();
    panel->activateWindow();
}

DMFieldPtr EditWindowController::magnifyTarget() const {
    const OLEntryViewController* editor = shownEntryEditor();
    if (!editor || !editor->entry())
        return {};
    const int clicked = editor->fieldsView()->clickedRow();
    if (clicked >= 0 && clicked < editor->fieldsModel()->rowCount())
        return editor->fieldsModel()->fieldAtRow(clicked);
    return editor->selectedField();
}

void EditWindowController::showQuickLook() {
    const DMFieldPtr field = magnifyTarget();
    if (!m_content || !m_content->selectedEntry() || !field) {
        QApplication::beep();
        return;
    }
    // Each use makes a new window; the one kept before goes.
    m_quickLookWC = std::make_unique<OLQuickLookWindowController>();
    m_quickLookWC->setField(field);
    m_quickLookWC->showMagnified(window());
    MainWindowStatistics::report(MainWindowStatistics::Magnify);
}
