/*
 * Fills a table with entries read from the database and hands the key of the row the user picks to
 * a handler. loadData builds two parallel lists, m_entries and the rows of m_model, and a pick
 * uses the row number directly as an index into m_entries, so both must keep the same order.
 * loadWindow has to run before windowDidLoad, which needs the form it sets up.
 */
#include "quickaccess/OLRearviewWindowController.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"
#include "ui_RearviewWindow.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QStandardItemModel>

OLRearviewWindowController::OLRearviewWindowController(QObject* parent)
    : WindowController(QStringLiteral("RearviewWindow"), parent) {}

OLRearviewWindowController::~OLRearviewWindowController() = default;

std::unique_ptr<QWidget> OLRearviewWindowController::loadWindow() {
    auto window = std::make_unique<QWidget>();
    m_ui = std::make_unique<Ui::RearviewWindow>();
    m_ui->setupUi(window.get());
    return window;
}

void OLRearviewWindowController::windowDidLoad() {
    m_model = new QStandardItemModel(window());
    m_model->setHorizontalHeaderLabels({tr("Name"), tr("Category"), tr("Last Updated")});
    m_ui->tableView->setModel(m_model);
    m_ui->tableView->installEventFilter(this);
    connect(m_ui->tableView, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { doubleClickEntry(index.row()); });
    loadData();
}

void OLRearviewWindowController::loadData() {
    try {
        m_entries = DMEntry::getEntriesWhere(QStringLiteral("e.type = 0 ORDER BY e.updated_at ASC;"));
    } catch (const DataModelException& failure) {
        qCWarning(lcQuickAccess).noquote() << "Could not load the Rearview entries:" << failure.what();
        // After a failed query the list is emptied, so the table ends up blank instead of keeping
        // rows from an earlier load.
        m_entries.clear();
    }
    // Before the window is loaded there is no model to fill; windowDidLoad calls this again once
    // there is one.
    if (!m_model)
        return;
    m_model->removeRows(0, m_model->rowCount());
    const QLocale locale;
    for (const DMEntryPtr& entry : m_entries) {
        const DMCategoryPtr category = entry->category();
        const QDateTime updated = DataModel::dateFromTimestamp(entry->updated_at());
        m_model->appendRow({new QStandardItem(entry->name()),
                            new QStandardItem(category ? category->name() : QString()),
                            new QStandardItem(locale.toString(updated.toLocalTime(), QLocale::ShortFormat))});
    }
    m_ui->tableView->resizeColumnToContents(0);
}

void OLRearviewWindowController::doubleClickEntry(int row) {
    // The event filter passes row -1 when the table has no current cell, and that ends here.
    if (row < 0 || row >= m_entries.size())
        return;
    if (m_selectEntry)
        m_selectEntry(m_entries.at(row)->key());
    if (isWindowLoaded())
        window()->lower();
}

bool OLRearviewWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (m_ui && watched == m_ui->tableView && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            doubleClickEntry(m_ui->tableView->currentIndex().row());
            // Returning true keeps the key press from reaching the table as well.
            return true;
        }
    }
    return false;
}
