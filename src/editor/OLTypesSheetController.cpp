/*
 * Keeps one list of labels in step with the database, a table and the listeners of a notification.
 * Opening the sheet reads the labels first, and a failed read stops before anything is shown.
 * Adding, removing and merging write to the database first and change the held list only on
 * success; edits in the table run the other way, through signals of the watched labels that
 * trigger a save. Changes to the list or its order pass through rearrange(), which refills the
 * model from m_types and m_sortOrder, and then the notification is posted.
 */
#include "editor/OLTypesSheetController.h"

#include "platform/datamodel/DMNotifications.h"
#include "platform/datamodel/DMSession.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/foundation/NotificationCenter.h"
#include "editor/OLSheetPresentation.h"
#include "editor/OLTypesTableModel.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// StatisticsType goes with each post. The action numbers are turned into names by
// MVStatisticsMessenger, so they have to stay in agreement with it.
constexpr int StatisticsType = 3;
constexpr int SheetOpenedAction = 51;
constexpr int LabelAddedAction = 52;
constexpr int ModeChangedAction = 53;
constexpr int LabelRemovedAction = 54;

void endSession() {
    if (DMSession* session = DMSession::current())
        session->endSession();
}
} // namespace

// The model belongs to the controller and not to the sheet, so the list can be set and arranged
// before the sheet is first built.
OLTypesSheetController::OLTypesSheetController(QObject* parent)
    : QObject(parent), m_sortOrder(OLTypesSortOrder::fromPreferences()), m_model(new OLTypesTableModel(this)) {}

// The sheet is made without a parent, but beginSheet may hand it to a window that deletes it
// first. The QPointer is null in that case and the delete does nothing.
OLTypesSheetController::~OLTypesSheetController() {
    for (const DMTypePtr& type : std::as_const(m_types))
        stopObserving(type);
    delete m_sheet;
}

// Builds the sheet once and returns the same dialog until it is destroyed. The table must get its
// model before the selection signals are connected, because setModel is what creates the selection
// model.
QDialog* OLTypesSheetController::typesSheet() {
    if (m_sheet)
        return m_sheet;
    m_sheet = new QDialog;
    m_sheet->setObjectName(QStringLiteral("TypesSheet"));
    m_sheet->setWindowTitle(tr("Labels"));
    m_table = new QTableView(m_sheet);
    m_table->setObjectName(QStringLiteral("typesTableView"));
    m_table->setModel(m_model);
    // The view does not take ownership of a delegate, so the table is made its parent to have it
    // deleted along with the table.
    m_table->setItemDelegateForColumn(OLTypesTableModel::ModeColumn, new OLTypesModeDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &OLTypesSheetController::tableViewSortDescriptorsDidChange);

    auto* add = new QPushButton(QStringLiteral("+"), m_sheet);
    add->setObjectName(QStringLiteral("addTypeButton"));
    add->setToolTip(tr("Add Label"));
    auto* remove = new QPushButton(QString(QChar(0x2212)), m_sheet);
    remove->setObjectName(QStringLiteral("removeTypeButton"));
    remove->setToolTip(tr("Remove Label"));
    auto* merge = new QPushButton(tr("Merge…"), m_sheet);
    merge->setObjectName(QStringLiteral("mergeTypesButton"));
    auto* done = new QPushButton(tr("Done"), m_sheet);
    done->setObjectName(QStringLiteral("dismissTypesButton"));
    done->setDefault(true);
    connect(add, &QPushButton::clicked, this, &OLTypesSheetController::addType);
    connect(remove, &QPushButton::clicked, this, &OLTypesSheetController::removeType);
    connect(merge, &QPushButton::clicked, this, &OLTypesSheetController::mergeTypes);
    connect(done, &QPushButton::clicked, this, &OLTypesSheetController::dismissTypesSheet);
    // Escape closes the sheet the same way as Done.
    connect(m_sheet, &QDialog::rejected, this, &OLTypesSheetController::dismissTypesSheet);
    // Merging needs a second label as the target: with one label in the list, selecting it enables
    // Remove but leaves Merge disabled.
    auto updateButtons = [this, remove, merge]() {
        const bool selected = bool(selectedType());
        remove->setEnabled(selected);
        merge->setEnabled(selected && m_types.size() > 1);
    };
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, m_sheet, updateButtons);
    // A model reset clears the selection without emitting selectionChanged, so the buttons have to
    // follow the reset as well. Both connections use the sheet as context and end with it, as do
    // the buttons the lambda captures.
    connect(m_model, &QAbstractItemModel::modelReset, m_sheet, updateButtons);
    updateButtons();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(merge);
    buttons->addStretch(1);
    buttons->addWidget(done);
    auto* layout = new QVBoxLayout(m_sheet);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    m_sheet->resize(480, 360);
    return m_sheet;
}

QTableView* OLTypesSheetController::typesTableView() {
    typesSheet();
    return m_table;
}

// The list --------------------------------------------------------------------------------

void OLTypesSheetController::observe(const DMTypePtr& type) {
    // The lambdas capture a raw pointer because a shared one, stored in the label's own
    // connection, would keep the label alive until it was disconnected. Only a change to dirty
    // saves; the signal with false is ignored.
    DMType* raw = type.data();
    connect(raw, &DataModel::dirtyChanged, this, [this, raw](bool dirty) {
        if (dirty)
            saveType(raw);
    });
    // A mode change is saved before listeners are notified and the new mode is reported.
    connect(raw, &DMType::modeChanged, this, [this, raw](int mode) {
        saveType(raw);
        postTypesDidChange();
        reportAction(ModeChangedAction, mode);
    });
}

// Drops every connection from the label to this controller, which covers both lambdas because they
// were connected with the controller as context.
void OLTypesSheetController::stopObserving(const DMTypePtr& type) {
    disconnect(type.data(), nullptr, this, nullptr);
}

// Called from the label's signals, so an exception is caught and reported here instead of leaving
// through the signal. The row is refreshed after a failure too.
void OLTypesSheetController::saveType(DMType* type) {
    try {
        type->save();
    } catch (const DataModelException& failure) {
        qCWarning(lcEditor).noquote() << "Could not save a label:" << failure.what();
        reportFailure(tr("The label could not be saved."));
    }
    // The signal handlers have only the raw pointer, while the model finds rows by shared pointer,
    // so the matching one is looked up in the list. A label that is not held refreshes nothing.
    for (const DMTypePtr& held : std::as_const(m_types))
        if (held.data() == type)
            m_model->refreshType(held);
}

void OLTypesSheetController::setTypes(const QList<DMTypePtr>& types) {
    if (types == m_types)
        return;
    // Old connections go before new ones are made. A label present in both lists would otherwise
    // be connected twice, and one change of its mode would be saved and reported twice.
    for (const DMTypePtr& type : std::as_const(m_types))
        stopObserving(type);
    m_types = types;
    for (const DMTypePtr& type : std::as_const(m_types))
        observe(type);
    rearrange();
    postTypesDidChange();
}

void OLTypesSheetController::insertType(const DMTypePtr& type) {
    m_types.append(type);
    observe(type);
    rearrange();
    postTypesDidChange();
}

// A label that is not in the list returns early, without a rearrangement or a notification.
void OLTypesSheetController::takeType(const DMTypePtr& type) {
    if (!m_types.removeOne(type))
        return;
    stopObserving(type);
    rearrange();
    postTypesDidChange();
}

// Resetting the model loses the table's selection, so the selected label is remembered first and
// selected again by identity, wherever it now stands: a label that moves from row 4 to row 0 stays
// selected. After takeType the old model rows still contain the removed label here, but the new
// ones do not, so selectType finds no row and nothing is selected.
void OLTypesSheetController::rearrange() {
    const DMTypePtr selected = selectedType();
    m_model->setArrangedTypes(arrangedTypes());
    if (selected)
        selectType(selected);
}

void OLTypesSheetController::setTypesSortOrder(const OLTypesSortOrder& order) {
    // An unchanged order stops here, which spares listeners a signal and a notification for
    // nothing.
    if (order == m_sortOrder)
        return;
    m_sortOrder = order;
    rearrange();
    emit typesSortOrderChanged();
    postTypesDidChange(); // the entry editor lists the labels in this order too
}

// Gives null while the table has not been built, so rearrange() can run without creating the
// sheet.
DMTypePtr OLTypesSheetController::selectedType() const {
    if (!m_table)
        return {};
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? DMTypePtr() : m_model->typeAtRow(rows.first().row());
}

void OLTypesSheetController::selectType(const DMTypePtr& type) {
    const int row = m_model->rowForType(type);
    if (row < 0)
        return;
    // typesTableView() builds the sheet if needed, which is why m_table can be used directly on
    // the next line.
    typesTableView()->selectRow(row);
    m_table->scrollTo(m_model->index(row, 0));
}

// The sheet ---------------------------------------------------------------------------------

void OLTypesSheetController::editTypes(QWidget* window) {
    QList<DMTypePtr> types;
    // Both reads happen before the held list is touched. If either throws, the list stays as it
    // was and the sheet is not opened.
    try {
        types = DMType::getTypes(); // with their usage counts
        m_model->setModes(DMMode::getModes());
    } catch (const DataModelException& failure) {
        qCWarning(lcEditor).noquote() << "Could not read the labels:" << failure.what();
        reportFailure(tr("The labels could not be read."));
        return;
    }
    setTypes(types);
    QDialog* sheet = typesSheet();
    {
        // The arrow only shows the order already in force, so the header's signal is blocked to
        // keep this from being handled as a click. Sorting by frequency, descending, puts a
        // descending arrow on column 2; a sort by name puts it on column 0.
        const QSignalBlocker quiet(m_table->horizontalHeader());
        const int column = m_sortOrder.key == OLTypesSortOrder::FrequencyKey ? OLTypesTableModel::FrequencyColumn : 0;
        m_table->horizontalHeader()->setSortIndicator(column,
                                                      m_sortOrder.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    OLSheetPresentation::beginSheet(sheet, window);
    reportAction(SheetOpenedAction);
}

void OLTypesSheetController::dismissTypesSheet() {
    if (!m_sheet)
        return;
    // A name being typed is committed when its editor loses the focus.
    if (QWidget* focus = m_sheet->focusWidget())
        focus->clearFocus();
    // Done arrives with the sheet still visible and closes it here. Escape arrives through
    // rejected, when the dialog is already hidden, so endSheet returns at once and only the steps
    // below matter.
    OLSheetPresentation::endSheet(m_sheet, 1);
    // Header clicks change the order in memory without storing it, so closing the sheet returns to
    // the stored preference.
    setTypesSortOrder(OLTypesSortOrder::fromPreferences());
    postTypesDidChange();
}

// Starts from the current order and replaces its key and direction. The mode column has no sort
// key, so a click there leaves the order alone.
void OLTypesSheetController::tableViewSortDescriptorsDidChange(int column, Qt::SortOrder order) {
    OLTypesSortOrder sortOrder = m_sortOrder;
    if (column == OLTypesTableModel::NameColumn)
        sortOrder.key = OLTypesSortOrder::NameKey;
    else if (column == OLTypesTableModel::FrequencyColumn)
        sortOrder.key = OLTypesSortOrder::FrequencyKey;
    else
        return;
    sortOrder.ascending = order == Qt::AscendingOrder;
    setTypesSortOrder(sortOrder);
}

// Commands ----------------------------------------------------------------------------------

DMTypePtr OLTypesSheetController::createTypeNamed(const QString& name, int mode, bool masked) {
    auto type = DMTypePtr::create();
    type->setName(name);
    type->setMode(mode);
    type->setMasked(masked);
    type->setDirty(true);
    type->save();
    insertType(type);
    return type;
}

void OLTypesSheetController::addType() {
    DMTypePtr type;
    try {
        type = createTypeNamed(tr("New label"), DMMode::defaultMode()->value());
    } catch (const DataModelException& failure) {
        qCWarning(lcEditor).noquote() << "Could not add a label:" << failure.what();
        reportFailure(tr("The label could not be added."));
        return;
    }
    // The label was already inserted at its sorted place, so its row is looked up and not assumed
    // to be the last.
    selectType(type);
    reportAction(LabelAddedAction, type->mode());
}

void OLTypesSheetController::removeType() {
    const DMTypePtr type = selectedType();
    if (!type)
        return;
    int count = 0;
    try {
        // The count is asked for at this moment, not taken from the frequency shown in the table.
        // With 0 fields the label goes without a question; with 3 the alert names the 3 fields
        // that would go too.
        count = DMType::getCountForType(*type);
    } catch (const DataModelException& failure) {
        qCWarning(lcEditor).noquote() << "Could not count the fields of a label:" << failure.what();
        reportFailure(tr("The label could not be removed."));
        return;
    }
    if (count <= 0) {
        performRemoveType(type, false);
        return;
    }
    MVMacAlertController alert(
        tr("Are you sure you want to delete the label '%1?'").arg(type->name()),
        tr("Deleting this label will cause %1 field(s) with this label to be deleted as well.").arg(count),
        MVMacAlertController::Critical);
    alert.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel));
    // The action holds the label by shared pointer, so it stays valid whatever happens to the
    // list, and the controller by guarded pointer, so nothing runs once the controller is gone.
    alert.addAction(MVAlertAction::actionWithTitle(tr("Delete Label"), MVAlertAction::Destructive,
                                                   [guard = QPointer<OLTypesSheetController>(this), type]() {
                                                       if (guard)
                                                           guard->performRemoveType(type, true);
                                                   }));
    alert.presentAlert(typesSheet());
}

// The label goes with the fields that carry it, in one transaction.
void OLTypesSheetController::performRemoveType(const DMTypePtr& type, bool used) {
    try {
        type->destroy();
    } catch (const DataModelException& failure) {
        qCWarning(lcEditor).noquote() << "Could not remove a label:" << failure.what();
        reportFailure(tr("The label could not be removed."));
        return;
    }
    // The list is changed only after destroy() succeeded; on failure the label stays listed and
    // watched. The shared pointer keeps the object alive, so its mode can still be read for the
    // report.
    takeType(type);
    reportAction(LabelRemovedAction, type->mode());
    // Removing an unused label touches no field, so loaded records need no refresh.
    if (used)
        emit fieldsRelabelled();
}

// Created once and reused; mergeTypes() sets the label and the targets anew before each opening.
OLMergeLabelsWindowController* OLTypesSheetController::mergeLabelsWindowController() {
    if (!m_mergeController) {
        m_mergeController = std::make_unique<OLMergeLabelsWindowController>();
        m_mergeController->setDelegate(this);
    }
    return m_mergeController.get();
}

void OLTypesSheetController::mergeTypes() {
    const DMTypePtr type = selectedType();
    if (!type) {
        QApplication::beep();
        return;
    }
    OLMergeLabelsWindowController* merge = mergeLabelsWindowController();
    merge->setTypeToMerge(type);
    // Works on a copy of the rows, so the targets appear in the sheet's order without the label
    // being merged and the table itself is unaffected.
    QList<DMTypePtr> targets = m_model->arrangedTypes();
    targets.removeAll(type);
    merge->setTypes(targets);
    merge->beginSheet(typesSheet());
}

void OLTypesSheetController::mergeLabelIntoLabel(const DMTypePtr& from, const DMTypePtr& into) {
    // Comparing keys as well as pointers also catches two objects that stand for the same stored
    // label, which must not be merged into itself.
    if (!from || !into || from == into || from->key() == into->key())
        return;
    try {
        DMType::mergeLabel(*from, *into);
    } catch (const DataModelException& failure) {
        qCWarning(lcEditor).noquote() << "Could not merge two labels:" << failure.what();
        reportFailure(tr("The labels could not be merged."));
        return;
    }
    endSession();
    // Reached only after the merge succeeded. The usage count of `into` is set up again before its
    // row is refreshed, because the refresh makes the table read the value at once.
    takeType(from);
    into->setupUsageCount();
    m_model->refreshType(into);
    emit fieldsRelabelled();
}

void OLTypesSheetController::endSheetController(OLMergeLabelsWindowController* controller) {
    if (controller)
        controller->endSheet();
}

void OLTypesSheetController::reportFailure(const QString& title) {
    MVMacAlertController alert(title, tr("Nothing was changed. Please try again."), MVMacAlertController::Warning);
    alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
    // A failure while the labels are being read can come before the sheet is open, so the alert is
    // attached to the sheet only while that is visible.
    alert.presentAlert(m_sheet && m_sheet->isVisible() ? m_sheet.data() : nullptr);
}

void OLTypesSheetController::postTypesDidChange() {
    NotificationCenter::defaultCenter().post(OLTypesDidChangedNotification);
}

void OLTypesSheetController::reportAction(int action, std::optional<int> mode) {
    const QString name = MVStatisticsMessenger::nameForStatisticsAction(action);
    // Tests whether a mode was given, not its value, so a mode of 0 is still sent. Without one,
    // only the action's name is posted.
    if (!mode) {
        MVStatisticsMessenger::sharedMessenger().postString(name, StatisticsType);
        return;
    }
    MVStatisticsMessenger::sharedMessenger().postObject(
        {{QStringLiteral("action"), name}, {QStringLiteral("mode"), *mode}}, StatisticsType);
}
