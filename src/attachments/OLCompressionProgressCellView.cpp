/*
 * Draws one attachment import as a row, with name and error text on the left and a busy bar or a
 * mark on the right. setAttachmentImport copies the import's state into the child widgets and
 * nothing listens for later changes, so the row has to be given the import again when its state
 * moves on. The getters read back from those widgets.
 */
#include "attachments/OLCompressionProgressCellView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>

OLCompressionProgressCellView::OLCompressionProgressCellView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CompressionProgressCellView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    auto* texts = new QVBoxLayout;
    m_name = new QLabel(this);
    m_errorMsg = new QLabel(this);
    m_errorMsg->setWordWrap(true);
    m_errorMsg->setStyleSheet(QStringLiteral("color: palette(dark);"));
    texts->addWidget(m_name);
    texts->addWidget(m_errorMsg);
    m_spinner = new QProgressBar(this);
    // Minimum and maximum both 0 make QProgressBar a busy bar without a percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setMaximumWidth(60);
    m_checkmark = new QLabel(this);
    layout->addLayout(texts, 1);
    layout->addWidget(m_spinner);
    layout->addWidget(m_checkmark);
    m_errorMsg->hide();
    m_checkmark->hide();
}

// A null import shows an empty name and a running bar, as completed is then false. Error text
// counts only once compression has completed.
void OLCompressionProgressCellView::setAttachmentImport(const MVAttachmentImportPtr& import) {
    m_import = import;
    m_name->setText(import ? import->name() : QString());
    const bool completed = import && import->completedCompression();
    m_spinner->setVisible(!completed);
    m_checkmark->setVisible(completed);
    const bool failed = completed && !import->importErrorMessage().isEmpty();
    m_errorMsg->setVisible(failed);
    m_errorMsg->setText(failed ? import->importErrorMessage() : QString());
    if (completed) {
        const QStyle::StandardPixmap mark = failed ? QStyle::SP_MessageBoxWarning : QStyle::SP_DialogApplyButton;
        m_checkmark->setPixmap(style()->standardIcon(mark).pixmap(16, 16));
        m_checkmark->setAccessibleName(failed ? tr("Failed") : tr("Compressed"));
    }
}

QString OLCompressionProgressCellView::nameText() const {
    return m_name->text();
}

QString OLCompressionProgressCellView::errorText() const {
    return m_errorMsg->isHidden() ? QString() : m_errorMsg->text();
}

// isHidden reports what setVisible last asked for; isVisible would also be false while the sheet
// itself is off screen.
bool OLCompressionProgressCellView::isSpinning() const {
    return !m_spinner->isHidden();
}

bool OLCompressionProgressCellView::showsCheckmark() const {
    return !m_checkmark->isHidden();
}
