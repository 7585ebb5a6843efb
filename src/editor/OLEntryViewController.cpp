/*
 * Builds the entry editor's widgets and shows one entry in them, handing selection, field
 * commands, cells, undo and editing to helper objects that share its private state. setEntry is
 * the main path: it lets go of the former entry, loads the new one where needed, then fills the
 * header, table, cells and attachments in that order. reloadData and the masking switch refresh
 * the same entry through reloadFieldsSelecting, which restores a row after the model's reset. Name
 * and favourite edits flow back through connections made in buildView, and the entry reports field
 * changes to this view as its delegate.
 */
#include "editor/OLEntryViewController.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "editor/MVAutoCompleteSuggestionLoader.h"
#include "editor/OLAutoCompleteWindowController.h"
#include "editor/OLCreateNewLabelPanel.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"
#include "editor/OLQuickLookWindowController.h"
#include "ui_OLEntryViewController.h"

#include <QAction>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QUndoStack>

OLEntryViewController::OLEntryViewController(QWidget* parent)
    : OLEditingViewController(parent), m_undoStack(new QUndoStack(this)) {
    // The history and session are made after the view, so buildView must not change the table's
    // selection once that signal is connected: its handler uses m_history at once.
    buildView();
    m_history = new OLEntryEditHistory(*this);
    m_session = new OLEntryEditingSession(*this);
    NotificationCenter::defaultCenter().addObserver(OLTypesDidChangedNotification, nullptr, this,
                                                    [this](const Notification&) { typesDidChange(); });
}

OLEntryViewController::~OLEntryViewController() {
    // A top-level editor closes its window as its widgets go, which takes the focus from the name
    // field or a cell; what they report then must not reach this editor, which is gone by then.
    for (QWidget* child : findChildren<QWidget*>())
        child->blockSignals(true);
    // The entry is shared and can outlive this editor, so it must not keep a pointer to it as its
    // delegate.
    stopObservingEntryAttributeChanges();
    if (m_entry)
        m_entry->setFieldDelegate(nullptr);
}

void OLEntryViewController::buildView() {
    // The fixed layout comes from the form; the form names this view only when nobody has.
    const QString name = objectName();
    // This object only carries pointers out of setupUi and goes at the end of the method; the
    // widgets stay as children of the view, so those needed later are kept in members.
    Ui::OLEntryViewController ui;
    ui.setupUi(this);
    setObjectName(name);
    m_iconButton = ui.iconButton;
    m_nameField = ui.nameField;
    m_toggleFavoriteButton = ui.toggleFavoriteButton;
    m_categoryLabel = ui.categoryLabel;
    m_tabViewSegmentedControl = ui.tabViewSegmentedControl;
    m_tabView = ui.tabView;
    m_fieldsView = ui.fieldsView;
    m_addFieldButton = ui.addFieldButton;
    m_removeFieldButton = ui.removeFieldButton;
    m_fieldsModel = new OLFieldsTableModel(this);
    m_selection = new OLEntrySelection(*this);
    m_fieldCommands = new OLEntryFieldCommands(*this);
    m_fieldActions = new OLEntryFieldActions(*this);
    connect(m_iconButton, &QToolButton::clicked, this, &OLEntryViewController::iconButtonPushed);
    // The tabs must stand in the order of m_tabView's pages, since indexes pass between the two
    // unchanged: 0 for fields, 1 for the attachments page added below.
    m_tabViewSegmentedControl->addTab(tr("Fields"));
    m_tabViewSegmentedControl->addTab(tr("Attachments"));
    m_addFieldButton->setMenu(new QMenu(m_addFieldButton));
    m_addFieldButton->hide();
    m_removeFieldButton->hide();
    connect(m_addFieldButton, &QToolButton::clicked, this, &OLEntryViewController::addField);
    // The lambda drops the signal's checked flag. Passed on as `clickedRow`, false would become 0
    // and remove the first row instead of the selected field.
    connect(m_removeFieldButton, &QToolButton::clicked, this, [this]() { removeField(); });
    m_attachments = new OLEntryAttachmentsController(*this);
    m_tabView->addWidget(m_attachments->buildAttachmentsTab());
    // The paper clip sits between the name and the favourite button.
    ui.header->insertWidget(2, m_attachments->paperClip());

    m_fieldsView->setModel(m_fieldsModel);
    m_fieldActions->installFieldsCopyResponder();
    m_fieldActions->buildFieldsMenu();
    m_suggestionLoader = new MVAutoCompleteSuggestionLoader(this);
    // The first lambda reads m_editing each time it is called, so permission to move rows follows
    // the editing state without being set again.
    m_fieldsModel->setRowMover([this]() { return m_editing; }, [this](int from, int to) { dragFieldAt(from, to); });
    m_fieldsView->setFont(preferredFont());
    m_cells = new OLEntryFieldCells(*this);
    // setModel gives the table a new selection model, so this connection has to come after it.
    connect(m_fieldsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &OLEntryViewController::tableViewSelectionDidChange);

    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged.
    connect(m_tabViewSegmentedControl, &QTabBar::currentChanged, this, [this](int index) {
        if (m_tabView->currentIndex() != index)
            m_tabView->setCurrentIndex(index);
    });
    // textEdited reports only the user's typing, so filling the field in showEntryHeader does not
    // count as an edit.
    connect(m_nameField, &QLineEdit::textEdited, this, &OLEntryViewController::controlTextDidChange);
    // This also fires when the field merely loses the focus, hence the comparison: an unchanged
    // name is not written again.
    connect(m_nameField, &QLineEdit::editingFinished, this, [this]() {
        if (m_entry && m_editing && m_entry->name() != m_nameField->text())
            m_entry->setName(m_nameField->text());
    });
    // clicked, unlike toggled, stays silent when showEntryHeader sets the button, so showing an
    // entry does not write to it. The flag can be changed outside editing too.
    connect(m_toggleFavoriteButton, &QToolButton::clicked, this, [this](bool on) {
        if (m_entry)
            m_entry->setFavorite(on);
    });
}

// Showing an entry.

void OLEntryViewController::setEntry(const DMEntryPtr& entry) {
    if (entry == m_entry)
        return;
    // The undo steps belong to the former entry, and observation must stop while m_entry still
    // points to it.
    clearUndoHistory();
    stopObservingEntryAttributeChanges();
    if (m_entry)
        m_entry->setFieldDelegate(nullptr);
    m_entry = entry;
    if (!m_entry) {
        // Nothing on show (the lock): the labels of the Add menu go as well.
        m_fieldCommands->forgetTypes();
        if (QMenu* menu = m_addFieldButton->menu())
            menu->clear();
    }
    // Entries from list fetches come without their fields.
    if (m_entry && !m_entry->loadedAssociations())
        m_entry->loadAssociations();
    m_selection->clearSelectedField();
    // The overrides are keyed by field address, so a leftover one could match a field of the new
    // entry that came to lie at the same address.
    m_maskingOverrides.clear();
    // What was shown of the former entry goes with it.
    m_fieldActions->closeFieldWindows();
    // Listeners hear of the new entry while the header and table still show the former one.
    emit entryChanged(m_entry);
    if (m_entry)
        m_entry->setFieldDelegate(this);
    startObservingEntryAttributeChanges();
    showEntryHeader();
    // The model comes first, as the cells are made for its rows.
    m_fieldsModel->setEntry(m_entry);
    m_cells->makeCells();
    m_attachments->showEntryAttachments();
    selectTabViewItem(0);
}

void OLEntryViewController::showEntryHeader() {
    m_nameField->setText(m_entry ? m_entry->name() : QString());
    m_toggleFavoriteButton->setChecked(m_entry && m_entry->isFavorite());
    m_toggleFavoriteButton->setEnabled(bool(m_entry));
    m_fieldActions->showEntryIcon();
    const DMCategoryPtr category = m_entry ? m_entry->category() : DMCategoryPtr();
    m_categoryLabel->setText(category ? category->name() : QString());
}

void OLEntryViewController::updateView() {
    recalculateAllRowHeights();
    resizeFieldLabelColumnWidth();
    updatePaperClip();
}

void OLEntryViewController::reloadData() {
    // The entry object stays the same, so its delegate remains set and, unlike in setEntry, the
    // undo history is kept.
    stopObservingEntryAttributeChanges();
    if (m_entry)
        m_entry->load();
    startObservingEntryAttributeChanges();
    showEntryHeader();
    reloadFieldsKeepingSelection();
    m_attachments->showEntryAttachments();
}

void OLEntryViewController::typesDidChange() {
    // While editing, a reload would read the entry again underneath the user's changes. Without an
    // entry the Add menu stays empty, as setEntry left it.
    if (m_editing || !m_entry)
        return;
    reloadData();
    addMenuToAddControl();
}

void OLEntryViewController::reloadFieldsKeepingSelection() {
    // The row is read before the reset, which drops the current index; with no current row it is
    // -1 and nothing is selected again.
    reloadFieldsSelecting(m_fieldsView->currentIndex().row());
}

void OLEntryViewController::reloadFieldsSelecting(int row) {
    m_fieldsModel->reload();
    m_cells->makeCells();
    // A reset model clears the selection without telling: follow it by hand.
    const int rows = m_fieldsModel->rowCount();
    // With row 4 current and only 4 rows left, row 3 is selected. An empty table gives -1, so no
    // row is.
    if (row >= rows)
        row = rows - 1;
    if (row >= 0)
        m_fieldsView->selectRow(row);
    tableViewSelectionDidChange();
}

void OLEntryViewController::setShowProtectedFields(bool show) {
    if (show == m_showProtectedFields)
        return;
    m_showProtectedFields = show;
    // The switch for the whole entry overrules fields that were shown or hidden one by one.
    m_maskingOverrides.clear();
    emit showProtectedFieldsChanged(show);
    reloadFieldsKeepingSelection();
}

void OLEntryViewController::entryFieldChangedAtIndex(DMEntry* entry, DMField* field, int index) {
    if (entry != m_entry.data())
        return;
    const auto& fields = m_entry->fields();
    // A change at index 2 of 5 fields drops the heights of fields 2 to 4 and keeps those above.
    // This comes before the table is told, so that it does not take the old heights from the
    // cache.
    for (int i = index; i < fields.size(); ++i)
        m_fieldsView->clearCachedHeightForField(fields.at(i).data());
    m_fieldsView->noteHeightOfRowsChanged(index);
    m_session->fieldDidChange(*field);
}

void OLEntryViewController::fixedWidthFontPreferenceChanged(bool useFixedWidth) {
    OLEditingViewController::fixedWidthFontPreferenceChanged(useFixedWidth);
    m_fieldsView->setFont(preferredFont());
    // The cached heights were measured with the former font, so they are taken again once the new
    // one is set.
    recalculateAllRowHeights();
}

// Undo.

void OLEntryViewController::setFieldValue(const QString& text, const DMFieldPtr& field) {
    if (field)
        field->setValue(text);
}

void OLEntryViewController::clearUndoHistory() {
    // Undo and redo steps both go, without any change being reverted.
    m_undoStack->clear();
}

void OLEntryViewController::hideEvent(QHideEvent* event) {
    OLEditingViewController::hideEvent(event);
    // A minimised window keeps its history; only a view taken off the screen drops it.
    if (!event->spontaneous())
        clearUndoHistory();
}
