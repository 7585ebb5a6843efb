/*
 * Follows a batch of image compressions that it does not start itself. Once the delegate and both
 * import lists are set, each finished import is reported here, which refreshes its row and
 * recounts the totals. m_done decides what the button, Escape and the close button do: cancel
 * before the last import has completed, finish afterwards. Finishing closes the dialog and then
 * calls the delegate; cancelling sets m_canceled and closes.
 */
#include "attachments/OLCompressionProgressViewController.h"

#include "attachments/OLCompressionProgressCellView.h"
#include "ui_OLCompressionProgressViewController.h"

#include <QListWidgetItem>

OLCompressionProgressViewController::OLCompressionProgressViewController(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::OLCompressionProgressViewController>()) {
    m_ui->setupUi(this);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    connect(m_ui->actionButton, &QPushButton::clicked, this, &OLCompressionProgressViewController::actionPressed);
    reset();
}

// Defaulted here because unique_ptr needs the complete Ui type to delete it, and the header only
// forward-declares it.
OLCompressionProgressViewController::~OLCompressionProgressViewController() = default;

void OLCompressionProgressViewController::setTooLargeAttachmentImports(const QList<MVAttachmentImportPtr>& imports) {
    m_tooLarge = imports;
    m_ui->tableView->clear();
    for (const MVAttachmentImportPtr& import : imports) {
        auto* item = new QListWidgetItem(m_ui->tableView);
        auto* cell = new OLCompressionProgressCellView;
        cell->setAttachmentImport(import);
        // Taken after the cell has its import, so that the hint covers the name.
        item->setSizeHint(cell->sizeHint());
        m_ui->tableView->setItemWidget(item, cell);
    }
    reset();
}

void OLCompressionProgressViewController::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Imports may have completed before the dialog appears, and a reset would wipe their count.
    // With none completed, it clears a canceled flag left from an earlier run.
    if (!m_done && progressValue() == 0)
        reset();
}

void OLCompressionProgressViewController::reset() {
    m_canceled = false;
    m_done = false;
    m_ui->totalProgressLabel->setText(tr("%1/%2 images processed").arg(0).arg(m_tooLarge.size()));
    m_ui->totalErrorsLabel->clear();
    m_ui->totalProgressBar->setRange(0, int(m_tooLarge.size()));
    m_ui->totalProgressBar->setValue(0);
    m_ui->actionButton->setText(tr("Cancel"));
}

// Recounts the whole list, so an import reported twice is not counted twice. With 3 images, 2
// completed and 1 of those failed, the labels read "2/3 images processed" and "(1 errors)" and the
// bar stands at 2. An import outside the list gives row -1, for which cellView returns null.
void OLCompressionProgressViewController::compressionCompletedForAttachmentImport(const MVAttachmentImportPtr& import) {
    const qsizetype row = m_tooLarge.indexOf(import);
    if (OLCompressionProgressCellView* cell = cellView(int(row)))
        cell->setAttachmentImport(import);
    qsizetype completed = 0;
    qsizetype failed = 0;
    for (const MVAttachmentImportPtr& each : m_tooLarge) {
        if (!each->completedCompression())
            continue;
        ++completed;
        if (!each->importErrorMessage().isEmpty())
            ++failed;
    }
    m_ui->totalProgressLabel->setText(tr("%1/%2 images processed").arg(completed).arg(m_tooLarge.size()));
    if (failed > 0)
        m_ui->totalErrorsLabel->setText(tr("(%1 errors)").arg(failed));
    m_ui->totalProgressBar->setValue(int(completed));
    if (completed == m_tooLarge.size()) {
        m_done = true;
        m_ui->actionButton->setText(tr("Done"));
    }
}

void OLCompressionProgressViewController::actionPressed() {
    if (m_done)
        doneButtonPressed();
    else
        cancelCompression();
}

void OLCompressionProgressViewController::reject() {
    // Escape and the close button cancel while compressions run, and finish once they are done.
    actionPressed();
}

void OLCompressionProgressViewController::cancelCompression() {
    m_canceled = true;
    // Names the base class because the override of reject() leads through actionPressed back to
    // this method.
    QDialog::reject();
}

void OLCompressionProgressViewController::doneButtonPressed() {
    // Standard imports come first, then the too large ones without error text: 2 standard and 3
    // too large with 1 failure hand over 4.
    QList<MVAttachmentImportPtr> imports = m_standard;
    for (const MVAttachmentImportPtr& import : m_tooLarge)
        if (import->importErrorMessage().isEmpty())
            imports << import;
    // Kept in a local, like the list, so that no member is read after accept(), whose signals may
    // lead to the dialog's deletion.
    OLCompressionProgressDelegate* delegate = m_delegate;
    QDialog::accept();
    if (delegate)
        delegate->finishedCompressingAttachmentImports(imports);
}

QString OLCompressionProgressViewController::totalProgressText() const {
    return m_ui->totalProgressLabel->text();
}

QString OLCompressionProgressViewController::totalErrorsText() const {
    return m_ui->totalErrorsLabel->text();
}

QString OLCompressionProgressViewController::actionButtonText() const {
    return m_ui->actionButton->text();
}

int OLCompressionProgressViewController::progressValue() const {
    return m_ui->totalProgressBar->value();
}

OLCompressionProgressCellView* OLCompressionProgressViewController::cellView(int row) const {
    QListWidgetItem* item = m_ui->tableView->item(row);
    return item ? qobject_cast<OLCompressionProgressCellView*>(m_ui->tableView->itemWidget(item)) : nullptr;
}
