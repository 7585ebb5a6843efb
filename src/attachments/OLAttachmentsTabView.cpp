/*
 * Shows the same attachments as a grid or a list and answers which rows a command should act on.
 * Both views sit on one model inside the drop area, with one of them hidden. Each has its own
 * selection and clicked row, so a switch carries the selected rows across, and queries go to the
 * view that is shown. Rows, not model indexes, are what passes between the views and the callers.
 */
#include "attachments/OLAttachmentsTabView.h"

#include "attachments/OLAttachmentCollectionView.h"
#include "attachments/OLAttachmentDropDestinationView.h"
#include "attachments/OLAttachmentListModel.h"
#include "attachments/OLAttachmentRules.h"
#include "attachments/OLAttachmentTableView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
QList<int> selectedRowsOf(const QAbstractItemView* view) {
    QList<int> rows;
    if (!view->selectionModel())
        return rows;
    // The list selects whole rows, so a selected row turns up once for each column; it is kept
    // once.
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void selectRowsIn(QAbstractItemView* view, const QList<int>& rows) {
    QItemSelectionModel* selection = view->selectionModel();
    if (!selection)
        return;
    QItemSelection items;
    const int columns = view->model()->columnCount();
    // Rows outside the model are skipped, since the attachments may have changed after the rows
    // were collected.
    for (int row : rows)
        if (row >= 0 && row < view->model()->rowCount())
            items.select(view->model()->index(row, 0), view->model()->index(row, columns - 1));
    // A single call replaces the old selection with the whole new one, rather than building it up
    // row by row.
    selection->select(items, QItemSelectionModel::ClearAndSelect);
    // The last row becomes current, the starting point for keyboard editing. NoUpdate keeps this
    // from disturbing the selection just made.
    if (!rows.isEmpty() && rows.last() < view->model()->rowCount())
        selection->setCurrentIndex(view->model()->index(rows.last(), 0), QItemSelectionModel::NoUpdate);
}
} // namespace

OLAttachmentsTabView::OLAttachmentsTabView(QWidget* parent)
    : QWidget(parent), m_model(new OLAttachmentListModel(this)), m_grid(new OLAttachmentCollectionView),
      m_list(new OLAttachmentTableView), m_drop(new OLAttachmentDropDestinationView(this)),
      m_viewModeControl(new QTabBar(this)) {
    m_grid->setModel(m_model);
    m_list->setModel(m_model);
    m_list->horizontalHeader()->setSectionResizeMode(OLAttachmentListModel::NameColumn, QHeaderView::Stretch);
    m_list->hide();
    auto* dropLayout = new QVBoxLayout(m_drop);
    dropLayout->setContentsMargins(0, 0, 0, 0);
    // The grid and the list were made without a parent; adding them to this layout gives them to
    // the drop view, which then deletes them.
    dropLayout->addWidget(m_grid);
    dropLayout->addWidget(m_list);
    m_viewModeControl->setObjectName(QStringLiteral("attachmentViewModeControl"));
    m_viewModeControl->addTab(tr("Thumbnails"));
    m_viewModeControl->addTab(tr("List"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_drop, 1);
    layout->addWidget(m_viewModeControl, 0, Qt::AlignHCenter);
    // Connected last, because adding the first tab already emits currentChanged, before the layout
    // is finished.
    connect(m_viewModeControl, &QTabBar::currentChanged, this, &OLAttachmentsTabView::toggleAttachmentThumbnailView);
}

bool OLAttachmentsTabView::isGridShown() const {
    // isHidden() tells the widget's own state and not that of its parents, so the answer holds
    // while the whole tab is out of sight.
    return !m_grid->isHidden();
}

QAbstractItemView* OLAttachmentsTabView::shownView() const {
    return m_grid->isHidden() ? static_cast<QAbstractItemView*>(m_list) : m_grid;
}

void OLAttachmentsTabView::toggleAttachmentThumbnailView(int segment) {
    // When called from code, moving the tab bar emits currentChanged and this method runs a second
    // time inside the first. The inner call swaps the views; the outer one then finds the wanted
    // view shown and does nothing more.
    if (m_viewModeControl->currentIndex() != segment)
        m_viewModeControl->setCurrentIndex(segment); // comes back here
    if (segment == GridSegment && m_grid->isHidden()) {
        const QList<int> rows = selectedRowsOf(m_list);
        m_list->hide();
        m_grid->show();
        selectRowsIn(m_grid, rows);
    } else if (segment == ListSegment && m_list->isHidden()) {
        const QList<int> rows = selectedRowsOf(m_grid);
        m_grid->hide();
        m_list->show();
        selectRowsIn(m_list, rows);
    }
}

QList<int> OLAttachmentsTabView::selectedRows() const {
    return selectedRowsOf(shownView());
}

void OLAttachmentsTabView::selectRows(const QList<int>& rows) {
    selectRowsIn(shownView(), rows);
}

int OLAttachmentsTabView::clickedRow() const {
    return isGridShown() ? m_grid->clickedIndex() : m_list->clickedRow();
}

void OLAttachmentsTabView::clearClickedRow() {
    // Both views are cleared, so a later switch does not bring back an old click.
    m_grid->setClickedIndex(OLAttachmentCollectionView::NotFound);
    m_list->setClickedRow(-1);
}

QList<int> OLAttachmentsTabView::attachmentSet() const {
    // The clicked row counts until it is cleared: a stale one outside the selection would replace
    // the selection here.
    return OLAttachmentRules::attachmentSet(selectedRows(), clickedRow());
}

QList<DMFileAttachmentPtr> OLAttachmentsTabView::attachmentsAtRows(const QList<int>& rows) const {
    QList<DMFileAttachmentPtr> attachments;
    for (int row : rows)
        if (DMFileAttachmentPtr attachment = m_model->attachmentAt(row))
            attachments << attachment;
    return attachments;
}

void OLAttachmentsTabView::scrollToRow(int row) {
    const QModelIndex index = m_model->index(row, 0);
    if (!index.isValid())
        return;
    if (isGridShown())
        m_grid->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_list->scrollTo(index);
}
