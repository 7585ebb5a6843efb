// The main window's toolbar: its validation and commands, its visibility, the sheet that chooses
// its items, and the short messages at the foot of the window.

#include "mainwindow/EditWindowToolbarCommands.h"

#include "editor/OLEntryViewController.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/EntryCommands.h"
#include "mainwindow/MainWindowPasteboard.h"
#include "mainwindow/MainWindowSearch.h"
#include "mainwindow/MainWindowToolbar.h"
#include "mainwindow/MainWindowValidation.h"
#include "mainwindow/ToolbarCustomizationSheet.h"
#include "mainwindow/ToolbarItems.h"
#include "platform/foundation/Logging.h"
#include "platform/foundation/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

EditWindowToolbarCommands::EditWindowToolbarCommands(EditWindowController& window) : m_window(window) {}

EditWindowToolbarCommands::~EditWindowToolbarCommands() = default;

// The general state is applied first. The masking item is then only narrowed, as it stays enabled
// when both the state and the entry editor allow it, while the sync item takes its enabled state
// and tooltip wholly from the window's validator when one is set.
void EditWindowToolbarCommands::validateToolbar() {
    if (!m_window.m_toolbar)
        return;
    m_window.m_toolbar->validateVisibleItems(m_window.mainWindowState());
    // The entry toolbar item (masking) also needs the entry editor's consent.
    if (QAction* masking = m_window.m_toolbar->actionForCommand(QStringLiteral("toggleAllMaskedFields")); masking)
        masking->setEnabled(masking->isEnabled() && entryToolbarItemAllowed());
    if (QAction* sync = m_window.m_toolbar->actionForCommand(QStringLiteral("sync"));
        sync && m_window.m_syncItemValidator) {
        const auto [enabled, toolTip] = m_window.m_syncItemValidator();
        sync->setEnabled(enabled);
        sync->setToolTip(toolTip);
    }
    // The menus follow the same state, so that their shortcuts work without opening them.
    if (m_window.m_menus->entryMenu())
        m_window.validateMenuItems();
}

// Validates again against a fresh state instead of relying on the button having been enabled, so a
// command that arrives after the state has changed does nothing.
void EditWindowToolbarCommands::performCommand(const QString& action) {
    const MainWindowState state = m_window.mainWindowState();
    // Sync is settled before the general validation because its own validator decides. With no
    // validator set, no request is emitted.
    if (action == QStringLiteral("sync")) {
        if (m_window.m_syncItemValidator && m_window.m_syncItemValidator().first)
            emit m_window.syncRequested();
        return;
    }
    // Copy and paste have a validation of their own, and the conditional below picks it for just
    // these two names.
    const bool pasteboard = action == QStringLiteral("copy") || action == QStringLiteral("paste");
    if (pasteboard ? !MainWindowValidation::validatePasteboardToolbarItem(action, state)
                   : !MainWindowValidation::validateToolbarItem(action, state))
        return;
    if (action == QStringLiteral("addEntry"))
        m_window.m_commands->addEntry();
    else if (action == QStringLiteral("addNote"))
        m_window.m_commands->addNote();
    else if (action == QStringLiteral("addCategory"))
        m_window.m_commands->addCategory();
    else if (action == QStringLiteral("delete"))
        m_window.m_commands->deleteSelection();
    else if (action == QStringLiteral("editEntry"))
        m_window.m_content->editEntry();
    else if (action == QStringLiteral("lockApplication"))
        m_window.lockApplication();
    else if (action == QStringLiteral("copy"))
        toolbarCopy(state);
    else if (action == QStringLiteral("paste"))
        m_window.m_pasteboard->toolbarPaste();
    else if (action == QStringLiteral("toggleAllMaskedFields")) {
        // The general validation sees only the window state, so the editor's consent is asked for
        // again here, just as validateToolbar() does for the item.
        if (entryToolbarItemAllowed())
            m_window.toggleAllMaskedFields();
    } else if (action == QStringLiteral("searchEntries"))
        m_window.m_content->search()->searchEntries();
    else if (action == QStringLiteral("showGenerator"))
        emit m_window.passwordGeneratorRequested();
    else if (action == QStringLiteral("integrityCheck"))
        emit m_window.integrityCheckRequested();
    else
        qCInfo(lcMainWindow).noquote() << "The main window does not carry out" << action << "yet";
}

bool EditWindowToolbarCommands::entryToolbarItemAllowed() const {
    const OLEntryViewController* editor = m_window.shownEntryEditor();
    return editor && editor->validateEntryToolbarItem(false, false);
}

// A null editor stands for the record case: selected fields without the keyboard focus in their
// table still copy the selected records.
void EditWindowToolbarCommands::toolbarCopy(const MainWindowState& state) {
    // Copy goes where the keyboard is: the selected field while the fields table has the focus,
    // otherwise the selected records.
    OLEntryViewController* editor =
        state.hasSelectedFields && state.fieldsTableFocused ? m_window.shownEntryEditor() : nullptr;
    if (!editor) {
        m_window.m_pasteboard->toolbarCopy();
        return;
    }
    // The field is fetched before the copy so that its label can be named in the message. A field
    // without a type, or no field at all, leaves the label empty and gives the general wording.
    const DMFieldPtr field = editor->selectedField();
    if (!editor->copyField()) {
        QApplication::beep();
        return;
    }
    const QString label = field && field->type() ? field->type()->name() : QString();
    showStatusMessage(label.isEmpty() ? tr("Copied the field to the clipboard")
                                      : tr("Copied %1 to the clipboard").arg(label));
}

// The message runs out after StatusMessageMs. Qt then emits messageChanged with an empty text, and
// the handler connected here hides the bar again.
void EditWindowToolbarCommands::showStatusMessage(const QString& text) {
    QStatusBar* bar = m_window.mainWindow()->statusBar();
    // Connected on the first message only; without the flag every message would add another
    // handler.
    if (!m_statusBarWired) {
        // The bar shows only while it has something to say.
        QObject::connect(bar, &QStatusBar::messageChanged, bar,
                         [bar](const QString& message) { bar->setVisible(!message.isEmpty()); });
        m_statusBarWired = true;
    }
    bar->show();
    bar->showMessage(text, StatusMessageMs);
}

// QWidget::isVisible() is also false while the window itself is hidden, so this tells whether the
// toolbar can be seen, not just whether it is switched on.
bool EditWindowToolbarCommands::isToolbarShown() const {
    return m_window.m_toolbar && m_window.m_toolbar->toolBar()->isVisible();
}

void EditWindowToolbarCommands::toggleToolbarShown() {
    if (!m_window.m_toolbar)
        return;
    m_window.m_toolbar->toolBar()->setVisible(!m_window.m_toolbar->toolBar()->isVisible());
    m_window.validateMenuItems();
}

ToolbarCustomizationSheet* EditWindowToolbarCommands::toolbarCustomizationSheet() const {
    return m_customizationSheet;
}

// One sheet at a time: the sheet deletes itself on closing, which resets the QPointer and lets the
// command run again.
void EditWindowToolbarCommands::runToolbarCustomizationPalette() {
    if (!m_window.m_toolbar || m_customizationSheet)
        return;
    const QStringList defaults =
        ToolbarItems::defaultItemIdentifiers(UserDefaults::standard().stringForKey(OLSetupVersionKey));
    auto* sheet = new ToolbarCustomizationSheet(m_window.m_toolbar->itemIdentifiers(), defaults, m_window.window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_customizationSheet = sheet;
    // open() returns at once, so the choice is handled here. Only an accepted sheet changes and
    // stores the items, and the toolbar is validated last because items just put in have not yet
    // been matched to the window's state.
    QObject::connect(sheet, &QDialog::accepted, &m_window, [this, sheet] {
        const QStringList chosen = sheet->itemIdentifiers();
        m_window.m_toolbar->setItemIdentifiers(chosen);
        UserDefaults::standard().setValue(EditWindowController::ToolbarItemsKey, chosen);
        validateToolbar();
    });
    sheet->open();
}
