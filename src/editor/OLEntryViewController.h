#pragma once

#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMEntryFieldValueDelegate.h"
#include "editor/IconSelectorViewController.h"
#include "editor/MVStringDisplayFormatter.h"
#include "editor/OLEditingViewController.h"
#include "editor/OLEntryAttachmentsController.h"
#include "editor/OLEntryEditHistory.h"
#include "editor/OLEntryEditingSession.h"
#include "editor/OLEntryFieldActions.h"
#include "editor/OLEntryFieldCells.h"
#include "editor/OLEntryFieldCommands.h"
#include "editor/OLEntrySelection.h"
#include "controls/OLTableViewResponder.h"

#include <memory>

class MVAutoCompleteSuggestionLoader;
class MVBundledURLHandler;
class MVEraseboard;
class OLAutoCompleteWindowController;
class OLQuickLookWindowController;
class OLCreateNewLabelPanel;
class OLFieldCellView;
class OLFieldLabelCellView;
class OLFieldsTableModel;
class OLFieldsTableView;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QUndoStack;

// User defaults of the Add menu: the key of the label last chosen there, and whether the
// Random Password command uses the label of the next added field instead of the password label.
inline const QString OLEntryEditorPreviousDMType = QStringLiteral("OLEntryEditorPreviousDMType");
inline const QString AddRandomFieldUsesPreviousLabel = QStringLiteral("AddRandomFieldUsesPreviousLabel");
// A double click on a field that opens nothing copies its value.
inline const QString OLPreferenceCopyFieldsOnDoubleClickKey = QStringLiteral("OLPreferenceCopyFieldsOnDoubleClickKey");
// The user answered the prompt that offers the breach check once.
inline const QString MVPasswordReviewConfirmUsePromptKey = QStringLiteral("MVPasswordReviewConfirmUsePromptKey");
inline const QString OLPasswordReviewHelpURLKey = QStringLiteral("OLPasswordReviewHelpURLKey");

// Tab identifiers of the entry editor.
inline const QString FieldsTabItemIdentifier = QStringLiteral("FieldsTabItem");
inline const QString AttachmentsTabItemIdentifier = QStringLiteral("AttachmentsTabItem");

// The editor of ordinary entries in the detail pane: the entry's name, category and favourite
// flag, and its fields as a two-column table. In editing mode the entry, its fields and its
// attachments keep the sync session open while they save; ending editing saves the entry once,
// which ends the session. Changes are counted and undoable on undoStack().
class OLEntryViewController : public OLEditingViewController, public DMEntryFieldValueDelegate {
    Q_OBJECT
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY isEditingChanged)
    Q_PROPERTY(bool showProtectedFields READ showProtectedFields WRITE setShowProtectedFields NOTIFY
                   showProtectedFieldsChanged)
public:
    explicit OLEntryViewController(QWidget* parent = nullptr);
    ~OLEntryViewController() override;

    DMEntryPtr entry() const override { return m_entry; }
    // Shows another entry; showing the shown one again changes nothing.
    void setEntry(const DMEntryPtr& entry) override;
    // Row heights, label column width (after setEntry).
    void updateView();
    // Reads the entry again (after a sync), without undo actions or counted changes.
    void reloadData();

    // Editing, carried out by the editing session.
    void startEditing() override { m_session->startEditing(); }
    void stopEditing() override { m_session->stopEditing(); }
    bool isEditing() const override { return m_editing; }
    bool isEditingField() const { return m_session->isEditingField(); }

    quint64 numberOfChangesMade() const { return m_session->numberOfChangesMade(); }
    bool showProtectedFields() const { return m_showProtectedFields; }
    void setShowProtectedFields(bool show);
    DMFieldPtr selectedField() const { return m_selection->selectedField(); }

    void makeDefaultFirstResponderBasedOnSelectedTab() { m_selection->makeDefaultFirstResponderBasedOnSelectedTab(); }
    // 0: the fields tab, 1: the attachments tab.
    void selectTabViewItem(int index) { m_selection->selectTabViewItem(index); }
    int selectedTabIndex() const { return m_selection->selectedTabIndex(); }

    // Off while a sync applies changes, so that they make no undo actions or counted changes.
    void startObservingEntryAttributeChanges() { m_history->startObservingEntryAttributeChanges(); }
    void stopObservingEntryAttributeChanges() { m_history->stopObservingEntryAttributeChanges(); }

    QUndoStack* undoStack() const { return m_undoStack; }
    OLFieldsTableView* fieldsView() const { return m_fieldsView; }
    QLineEdit* nameField() const { return m_nameField; }
    QLabel* categoryLabel() const { return m_categoryLabel; }
    QToolButton* toggleFavoriteButton() const { return m_toggleFavoriteButton; }
    QStackedWidget* tabView() const { return m_tabView; }
    // The cell of a fields table row in column 0 (label) or 1 (value), or null.
    OLFieldCellView* cellAt(int row, int column) const { return m_cells->cellAt(row, column); }

    // The height of a fields-table row, from the cache or measured and cached.
    double heightOfRow(int row) { return m_cells->heightOfRow(row); }
    // Drops every cached height and measures every row again.
    void recalculateAllRowHeights() { m_cells->recalculateAllRowHeights(); }
    // Sets the label column to fit the labels (animated when shown).
    void resizeFieldLabelColumnWidth() { m_cells->resizeFieldLabelColumnWidth(); }

    void entryFieldChangedAtIndex(DMEntry* entry, DMField* field, int index) override;

    // Field commands. Each counts a change, is undoable on undoStack() and stores what it
    // must without ending the sync session; the end of editing saves the entry and ends it.
    // `clickedRow` -1: the selected field.
    void addFieldOrAttachment() { m_selection->addFieldOrAttachment(); }
    // Adds a field with addFieldType() (the password label when none), switching editing on.
    void addField() { m_fieldCommands->addField(); }
    // Adds a field with the label at `position` of typesList().
    void addFieldOfType(int position) { m_fieldCommands->addFieldOfType(position); }
    // Adds a field holding a generated password (only while editing).
    void addRandomField() { m_fieldCommands->addRandomField(); }
    void addNewLabel() { m_fieldCommands->addNewLabel(); }
    // The New Label panel's Done: makes the label and adds a field with it.
    void createNewLabel() { m_fieldCommands->createNewLabel(); }
    void removeFieldOrAttachments() { m_selection->removeFieldOrAttachments(); }
    void removeField(int clickedRow = -1) { m_fieldCommands->removeField(clickedRow); }
    void rightClickDeleteField(int clickedRow);
    void setTypeOfField(const DMTypePtr& type, const DMFieldPtr& field) {
        m_fieldCommands->setTypeOfField(type, field);
    }
    // Moves the field at `from` above row `to` (to = the number of fields: to the end).
    void dragFieldAt(int from, int to) { m_fieldCommands->dragFieldAt(from, to); }
    void insertRandomValue(int clickedRow = -1) { m_fieldCommands->insertRandomValue(clickedRow); }
    // A password chosen in the generator panel replaces the selected field's value (only
    // while editing with a field selected).
    void acceptPasswordSuggestion(const QString& password) { m_fieldCommands->acceptPasswordSuggestion(password); }
    void replaceValueForField(const DMFieldPtr& field, int index, const QString& text) {
        m_fieldCommands->replaceValueForField(field, index, text);
    }
    // Rebuilds the Add menu from the labels; addFieldType() becomes the first label.
    void addMenuToAddControl() { m_fieldCommands->addMenuToAddControl(); }

    DMTypePtr addFieldType() const { return m_fieldCommands->addFieldType(); }
    // The labels, in the document's order, as of the last Add menu rebuild.
    QList<DMTypePtr> typesList() const { return m_fieldCommands->typesList(); }
    // Where the labels come from (default: every label, by name).
    void setTypesSource(std::function<QList<DMTypePtr>()> source) {
        m_fieldCommands->setTypesSource(std::move(source));
    }
    // The password generator's suggestion (none: the random-password commands beep).
    void setPasswordSuggestionSource(std::function<QString()> source) {
        m_fieldCommands->setPasswordSuggestionSource(std::move(source));
    }
    // The password label, made when the database has none.
    DMTypePtr passwordType() { return m_fieldCommands->passwordType(); }

    QToolButton* addFieldButton() const { return m_addFieldButton; }
    QToolButton* removeFieldButton() const { return m_removeFieldButton; }
    OLFieldsTableModel* fieldsModel() const { return m_fieldsModel; }
    // Made on first use.
    OLCreateNewLabelPanel* createNewLabelPanel() { return m_fieldCommands->createNewLabelPanel(); }

    // Using a field without editing it. `clickedRow` -1: the selected field.
    // Copies the value (a one-time-password field outside editing: its current code) to the
    // eraseboard; an empty value is not copied. Answers whether something was copied.
    bool copyField(int clickedRow = -1) { return m_fieldActions->copyField(clickedRow); }
    // Opens a web address, composes an e-mail; phone numbers are not handed to the desktop.
    void launchField(int clickedRow = -1) { m_fieldActions->launchField(clickedRow); }
    // A double click on a field row: edits the value while editing, else opens the field, else
    // (when the setting asks for it) copies it.
    void doubleClickedField(int row) { m_fieldActions->doubleClickedField(row); }
    // Shows or hides one field's value.
    void toggleMasking(int clickedRow = -1) { m_fieldActions->toggleMasking(clickedRow); }
    void toggleAllMaskedFields() { m_fieldActions->toggleAllMaskedFields(); }
    bool allFieldsUnmasked() const { return m_fieldActions->allFieldsUnmasked(); }
    // Whether the field's value is shown masked now.
    bool isShownMasked(const DMField* field) const { return m_fieldActions->isShownMasked(field); }
    using MenuItemValidation = OLEntryFieldActions::MenuItemValidation;
    // The state of the editor's menu items for `action` (the commands it carries out, such as
    // toggleMasking, launchField, reviewPassword, insertRandomValue); any other action is disabled.
    MenuItemValidation validateMenuItem(const QString& action, int clickedRow = -1) const {
        return m_fieldActions->validateMenuItem(action, clickedRow);
    }
    // Whether an entry toolbar item is enabled: never without an entry or while a large sync
    // change set is applied; items for editing only or viewing only follow the editing state.
    bool validateEntryToolbarItem(bool activeOnEditOnly, bool activeOnViewOnly) const {
        return m_fieldActions->validateEntryToolbarItem(activeOnEditOnly, activeOnViewOnly);
    }

    // The fields table's context menu; its items act on the clicked row.
    QMenu* fieldsMenu() const { return m_fieldActions->fieldsMenu(); }
    // Validates the context menu's items for the clicked row.
    void validateFieldsMenu() { m_fieldActions->validateFieldsMenu(); }

    // Reviews the target field's password in a pop-up below it: its weakness warnings and,
    // when the user allowed it, the breach check. Until the user answered once, a prompt first
    // offers the breach check while it is off.
    void reviewPassword(int clickedRow = -1) { m_fieldActions->reviewPassword(clickedRow); }
    // The pop-up of the last review, or null.
    OLAutoCompleteWindowController* passwordReviewWindow() const { return m_fieldActions->passwordReviewWindow(); }
    MVAutoCompleteSuggestionLoader* suggestionLoader() const { return m_suggestionLoader; }
    // Shows the target field's value magnified.
    void showQuickLook(int clickedRow = -1) { m_fieldActions->showQuickLook(clickedRow); }
    OLQuickLookWindowController* quickLookWindow() const { return m_fieldActions->quickLookWindow(); }

    // The entry's icon: the button opens the icon selector, whose choice is undoable as "Edit Icon".
    QToolButton* iconButton() const { return m_iconButton; }
    void iconButtonPushed() { m_fieldActions->iconButtonPushed(); }
    IconSelectorViewController* iconSelector() const { return m_fieldActions->iconSelector(); }
    void selectedImageWithImageName(const QString& imageName) { m_fieldActions->selectedImageWithImageName(imageName); }
    void updateImageFileName(const QString& imageName) { m_fieldActions->updateImageFileName(imageName); }
    // Where copied values and opened addresses go (default: the shared services).
    void setEraseboard(MVEraseboard* eraseboard) { m_fieldActions->setEraseboard(eraseboard); }
    void setURLHandler(MVBundledURLHandler* handler) { m_fieldActions->setURLHandler(handler); }

    // Attachments (the attachments tab), carried out by attachments(). Adding and removing count
    // changes, are undoable and write the attachments at once, keeping the sync session open
    // until editing ends.
    using CompressChoice = OLEntryAttachmentsController::CompressChoice;
    OLEntryAttachmentsController* attachments() const { return m_attachments; }
    OLAttachmentsTabView* attachmentsTab() const { return m_attachments->attachmentsTab(); }
    QLabel* paperClip() const { return m_attachments->paperClip(); }
    void showOpenPanelForAttachmentSelection() { m_attachments->showOpenPanelForAttachmentSelection(); }
    void receivedDraggedFileURLs(const QList<QUrl>& urls) { m_attachments->receivedDraggedFileURLs(urls); }
    void attemptedToPasteOnAttachmentsTab() { m_attachments->attemptedToPasteOnAttachmentsTab(); }
    bool shouldAllowPasteOntoAttachmentsTab() const { return m_attachments->shouldAllowPasteOntoAttachmentsTab(); }
    bool shouldAllowCopyOnAttachmentsTab() const { return m_attachments->shouldAllowCopyOnAttachmentsTab(); }
    bool isEntryViewController() const { return true; }
    void finishedCompressingAttachmentImports(const QList<MVAttachmentImportPtr>& imports) {
        m_attachments->finishedCompressingAttachmentImports(imports);
    }
    void addAttachments(const QList<DMFileAttachmentPtr>& attachments, const QList<int>& indexes) {
        m_attachments->addAttachments(attachments, indexes);
    }
    void removeAttachments() { m_attachments->removeAttachments(); }
    void removeAttachmentsAtArrangedObjectIndexes(const QList<int>& indexes) {
        m_attachments->removeAttachmentsAtArrangedObjectIndexes(indexes);
    }
    void didDeleteAttachment(const DMFileAttachmentPtr& attachment) { m_attachments->didDeleteAttachment(attachment); }
    void copyAttachments() { m_attachments->copyAttachments(); }
    void showAttachment(const DMFileAttachmentPtr& attachment) { m_attachments->showAttachment(attachment); }
    void showAttachments() { m_attachments->showAttachments(); }
    void doubleClickedAttachment(int row) { m_attachments->doubleClickedAttachment(row); }
    // Writes the selected (or clicked) attachments to a folder after the password is proven.
    void exportAttachments() { m_attachments->exportAttachments(); }
    // The viewer windows opened from this editor.
    OLAttachmentWindowOpener* attachmentWindows() const { return m_attachments->attachmentWindows(); }
    void attachmentNameDidEndEditing(const DMFileAttachmentPtr& attachment, const QString& oldName,
                                     const QString& newName) {
        m_attachments->attachmentNameDidEndEditing(attachment, oldName, newName);
    }
    void updatePaperClip() { m_attachments->updatePaperClip(); }
    // The Add and Remove commands' titles for the selected tab, and whether Remove can run.
    QString addFieldOrAttachmentTitle() const { return m_selection->addFieldOrAttachmentTitle(); }
    QString removeFieldOrAttachmentsTitle() const { return m_selection->removeFieldOrAttachmentsTitle(); }
    bool canRemoveFieldOrAttachments() const { return m_selection->canRemoveFieldOrAttachments(); }

signals:
    // Viewer windows for these attachments are wanted.
    void attachmentWindowsRequested(const QList<DMFileAttachmentPtr>& attachments);
    void entryChanged(const DMEntryPtr& entry);
    void isEditingChanged(bool editing);
    void showProtectedFieldsChanged(bool show);

protected:
    void fixedWidthFontPreferenceChanged(bool useFixedWidth) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The attachments half shares the edit: its undo steps, counted changes, the tab bar and
    // whether something was written with the session kept open.
    friend class OLEntryAttachmentsController;
    friend class OLEntryFieldCommands;
    friend class OLEntryFieldActions;
    friend class OLEntryFieldCells;
    friend class OLEntryEditHistory;
    friend class OLEntryEditingSession;
    friend class OLEntrySelection;

    void buildView();
    void setIsEditing(bool editing) { m_session->setIsEditing(editing); }
    // Answers whether the entry was written.
    bool saveEntry() { return m_session->saveEntry(); }
    void pushCommand(const QString& name, std::function<void()> undo, std::function<void()> redo) {
        m_history->pushCommand(name, std::move(undo), std::move(redo));
    }
    void beginEditingValue(int row, bool selectText) { m_selection->beginEditingValue(row, selectText); }
    void beginEditingValueLater(const DMFieldPtr& field, bool selectText) {
        m_selection->beginEditingValueLater(field, selectText);
    }
    DMFieldPtr commandField(int clickedRow, int* index) const { return m_selection->commandField(clickedRow, index); }
    void reloadFieldsSelecting(int row);
    void countChange() { m_session->countChange(); }
    void clearUndoHistory();
    void pushUndo(const QString& name, const QVariant& oldValue, const QVariant& newValue,
                  std::function<void(const QVariant&)> apply) {
        m_history->pushUndo(name, oldValue, newValue, std::move(apply));
    }
    void setFieldValue(const QString& text, const DMFieldPtr& field);
    void controlTextDidChange() { m_history->controlTextDidChange(); }
    void tableViewSelectionDidChange() { m_selection->tableViewSelectionDidChange(); }
    void reloadFieldsKeepingSelection();
    void showEntryHeader();
    void typesDidChange();

    DMEntryPtr m_entry;
    // Editing mode, switched by the editing session and read by every part of the editor.
    bool m_editing = false;
    bool m_showProtectedFields = false;
    // Fields whose masking the user flipped one by one, with their shown state.
    QHash<const DMField*, bool> m_maskingOverrides;
    // Something was written during this edit with the session kept open.
    bool m_wroteDuringEditing = false;

    QUndoStack* m_undoStack;
    QLineEdit* m_nameField;
    QLabel* m_categoryLabel;
    QToolButton* m_toggleFavoriteButton;
    QTabBar* m_tabViewSegmentedControl;
    QStackedWidget* m_tabView;
    OLFieldsTableView* m_fieldsView;
    OLFieldsTableModel* m_fieldsModel;
    QToolButton* m_addFieldButton;
    QToolButton* m_removeFieldButton;
    OLEntryFieldCommands* m_fieldCommands = nullptr;
    OLEntryAttachmentsController* m_attachments = nullptr;
    QToolButton* m_iconButton = nullptr;
    MVAutoCompleteSuggestionLoader* m_suggestionLoader = nullptr;
    OLEntryFieldActions* m_fieldActions = nullptr;
    OLEntryFieldCells* m_cells = nullptr;
    OLEntryEditHistory* m_history = nullptr;
    OLEntrySelection* m_selection = nullptr;
    OLEntryEditingSession* m_session = nullptr;
};
