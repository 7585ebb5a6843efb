/*
 * Builds the release notes window and fills its table with one cell widget per version. loadWindow
 * has to run before windowDidLoad, because the latter uses m_ui unchecked. The row number doubles
 * as the index into m_releaseNotes, which is how a click in a cell finds its blog post.
 */
#include "info/OLReleaseNotesWindowController.h"

#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "info/OLReleaseNotesTableView.h"
#include "info/OLReleaseTableCellView.h"
#include "platform/foundation/PropertyList.h"
#include "ui_ReleaseNotesWindow.h"

#include <QHeaderView>

// Q_INIT_RESOURCE has to be used outside a namespace, hence a free function. It registers the
// resources behind the ":/info/" path even when they are linked from a static library.
static void initInfoResources() {
    Q_INIT_RESOURCE(info);
}

OLReleaseNotesWindowController::OLReleaseNotesWindowController(QObject* parent)
    : WindowController(QStringLiteral("ReleaseNotesWindow"), parent) {
    initInfoResources();
}

// Defined here because the header only declares Ui::ReleaseNotesWindow, and unique_ptr needs the
// full type to delete it.
OLReleaseNotesWindowController::~OLReleaseNotesWindowController() = default;

QString OLReleaseNotesWindowController::windowTitle() {
    return tr("Keyloft Release Notes");
}

// Null until loadWindow has created the form.
OLReleaseNotesTableView* OLReleaseNotesWindowController::releaseNotesTable() const {
    return m_ui ? m_ui->releaseNotesTable : nullptr;
}

std::unique_ptr<QWidget> OLReleaseNotesWindowController::loadWindow() {
    auto window = std::make_unique<QWidget>();
    m_ui = std::make_unique<Ui::ReleaseNotesWindow>();
    m_ui->setupUi(window.get());
    window->setWindowTitle(windowTitle());
    connect(m_ui->dismissButton, &QPushButton::clicked, this, [this] { dismiss(); });
    return window;
}

void OLReleaseNotesWindowController::windowDidLoad() {
    Error error;
    const QVariant list = PropertyList::readFile(m_resourcePath, &error);
    // A failed read is only logged; a list without notes leaves a table with no rows.
    if (error)
        qCWarning(lcApp) << "Unable to read the release notes:" << error.toString();
    m_releaseNotes = OLReleaseNote::notesFromPropertyList(list);

    OLReleaseNotesTableView* table = m_ui->releaseNotesTable;
    table->setColumnCount(1);
    table->setRowCount(numberOfRows());
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setShowGrid(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows can be selected but draw no highlight.
    QPalette palette = table->palette();
    // The selection is painted in the background colour of the same group, with and without window
    // focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Highlight, palette.color(group, QPalette::Base));
    table->setPalette(palette);
    for (int row = 0; row < numberOfRows(); ++row) {
        auto* cell = new OLReleaseTableCellView(m_releaseNotes.at(row));
        // The row is captured by value, since the loop variable is gone by the time of a click.
        connect(cell, &OLReleaseTableCellView::blogButtonClicked, this, [this, row] { openBlogURL(row); });
        table->setCellWidget(row, 0, cell);
    }
    table->resizeRowsToContents();
    // An empty table has no cell to make current.
    if (numberOfRows() > 0)
        table->setCurrentCell(0, 0);
    table->setFocus();
}

bool OLReleaseNotesWindowController::openBlogURL(int row) {
    if (row < 0 || row >= numberOfRows() || !m_releaseNotes.at(row).blogURL().isValid())
        return false;
    return MVBundledURLHandler::sharedHandler().openURL(m_releaseNotes.at(row).blogURL());
}
