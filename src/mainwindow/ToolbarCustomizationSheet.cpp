/*
 * Edits a toolbar layout as two lists: the items still available and the items shown, in order.
 * The rows of the shown list are the only record of the layout; itemIdentifiers() reads it from
 * them, and each row carries its identifier beside the translated text. Adding, removing or
 * loading a set changes the shown list and then calls fillAvailable(), which rebuilds the other
 * list from what is left. The sheet applies nothing itself, so the caller fetches the result with
 * itemIdentifiers().
 */
#include "mainwindow/ToolbarCustomizationSheet.h"

#include "mainwindow/ToolbarItems.h"
#include "ui_ToolbarCustomizationSheet.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>

namespace {
constexpr int IdentifierRole = Qt::UserRole + 1;

// Returns a row without an owner, which the caller must put into a list, or null if the identifier
// has no text. The flexible space is tested first because the item table has no entry for it, and
// looking it up there would log a warning and give null.
QListWidgetItem* makeItem(const QString& identifier) {
    QString text;
    if (identifier == ToolbarItems::FlexibleSpace)
        text = QCoreApplication::translate("EditWindowController", "Flexible Space");
    else if (const ToolbarItems::Item* item = ToolbarItems::itemForIdentifier(identifier))
        text = QCoreApplication::translate("EditWindowController", item->paletteLabel);
    if (text.isEmpty())
        return nullptr;
    auto* row = new QListWidgetItem(text);
    row->setData(IdentifierRole, identifier);
    return row;
}
} // namespace

ToolbarCustomizationSheet::ToolbarCustomizationSheet(const QStringList& shown, const QStringList& defaults,
                                                     QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ToolbarCustomizationSheet>()), m_defaults(defaults) {
    m_ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    connect(m_ui->addButton, &QPushButton::clicked, this, [this] {
        if (const QListWidgetItem* item = m_ui->availableList->currentItem())
            addItem(item->data(IdentifierRole).toString());
    });
    // Passes the identifier as a string of its own and not the row, because addItem() ends by
    // rebuilding the available list, which deletes the activated row.
    connect(m_ui->availableList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { addItem(item->data(IdentifierRole).toString()); });
    connect(m_ui->removeButton, &QPushButton::clicked, this, &ToolbarCustomizationSheet::removeSelectedItem);
    connect(m_ui->upButton, &QPushButton::clicked, this, [this] { moveSelectedItem(-1); });
    connect(m_ui->downButton, &QPushButton::clicked, this, [this] { moveSelectedItem(1); });
    connect(m_ui->defaultButton, &QPushButton::clicked, this, &ToolbarCustomizationSheet::useDefaultSet);
    connect(m_ui->availableList, &QListWidget::currentRowChanged, this, &ToolbarCustomizationSheet::updateButtons);
    connect(m_ui->shownList, &QListWidget::currentRowChanged, this, &ToolbarCustomizationSheet::updateButtons);
    // Comes after setupUi() and the connections, so the first fill already sets the buttons.
    setItemIdentifiers(shown);
}

ToolbarCustomizationSheet::~ToolbarCustomizationSheet() = default;

QStringList ToolbarCustomizationSheet::itemIdentifiers() const {
    QStringList identifiers;
    for (int row = 0; row < m_ui->shownList->count(); ++row)
        identifiers << m_ui->shownList->item(row)->data(IdentifierRole).toString();
    return identifiers;
}

// Replaces the whole layout, dropping silently what is not allowed and any repeat other than the
// flexible space. Sync, Sync, space, space becomes Sync, space, space.
void ToolbarCustomizationSheet::setItemIdentifiers(const QStringList& identifiers) {
    m_ui->shownList->clear();
    const QStringList allowed = ToolbarItems::allowedItemIdentifiers();
    QStringList added;
    for (const QString& identifier : identifiers) {
        if (!allowed.contains(identifier) || (identifier != ToolbarItems::FlexibleSpace && added.contains(identifier)))
            continue;
        if (QListWidgetItem* item = makeItem(identifier)) {
            m_ui->shownList->addItem(item);
            added << identifier;
        }
    }
    fillAvailable();
}

// Rebuilds the list in the order of the allowed identifiers, so a removed item returns to its
// usual place. The flexible space stays available however often it is used.
void ToolbarCustomizationSheet::fillAvailable() {
    const QStringList shown = itemIdentifiers();
    m_ui->availableList->clear();
    for (const QString& identifier : ToolbarItems::allowedItemIdentifiers()) {
        if (identifier != ToolbarItems::FlexibleSpace && shown.contains(identifier))
            continue;
        if (QListWidgetItem* item = makeItem(identifier))
            m_ui->availableList->addItem(item);
    }
    if (m_ui->availableList->count() > 0)
        m_ui->availableList->setCurrentRow(0);
    // Called directly because the row signals are not enough: adding or removing a shown item
    // changes the count, on which the down button depends, even where the current row number stays
    // the same.
    updateButtons();
}

void ToolbarCustomizationSheet::addItem(const QString& identifier) {
    if (!ToolbarItems::allowedItemIdentifiers().contains(identifier))
        return;
    if (identifier != ToolbarItems::FlexibleSpace && itemIdentifiers().contains(identifier))
        return;
    QListWidgetItem* item = makeItem(identifier);
    if (!item)
        return;
    // With row 2 selected the new item goes in at 3; with no selection it goes at the end. It then
    // becomes the selection, so items added one after another keep their order.
    const int at = m_ui->shownList->currentRow() >= 0 ? m_ui->shownList->currentRow() + 1 : m_ui->shownList->count();
    m_ui->shownList->insertItem(at, item);
    m_ui->shownList->setCurrentRow(at);
    fillAvailable();
}

void ToolbarCustomizationSheet::removeSelectedItem() {
    const int row = m_ui->shownList->currentRow();
    if (row < 0)
        return;
    // takeItem() hands the row over to the caller, so it has to be deleted here.
    delete m_ui->shownList->takeItem(row);
    fillAvailable();
}

void ToolbarCustomizationSheet::moveSelectedItem(int by) {
    const int row = m_ui->shownList->currentRow();
    const int to = row + by;
    // The test of row is needed beside that of the target: with no selection, row -1 moved by 1
    // would give the valid target 0.
    if (row < 0 || to < 0 || to >= m_ui->shownList->count())
        return;
    QListWidgetItem* item = m_ui->shownList->takeItem(row);
    // The target is the final index, as the row is already out of the list. Moving A down in A, B,
    // C leaves B, C, and inserting at 1 gives B, A, C.
    m_ui->shownList->insertItem(to, item);
    m_ui->shownList->setCurrentRow(to);
    updateButtons();
}

void ToolbarCustomizationSheet::selectShownRow(int row) {
    m_ui->shownList->setCurrentRow(row);
}

void ToolbarCustomizationSheet::useDefaultSet() {
    setItemIdentifiers(m_defaults);
}

void ToolbarCustomizationSheet::updateButtons() {
    const int row = m_ui->shownList->currentRow();
    m_ui->addButton->setEnabled(m_ui->availableList->currentRow() >= 0);
    m_ui->removeButton->setEnabled(row >= 0);
    m_ui->upButton->setEnabled(row > 0);
    // Without row >= 0, no selection would pass as -1 + 1 = 0 and enable the button. In a list of
    // three, row 2 fails because 3 < 3 is false.
    m_ui->downButton->setEnabled(row >= 0 && row + 1 < m_ui->shownList->count());
}
