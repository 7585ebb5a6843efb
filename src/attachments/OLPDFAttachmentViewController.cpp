/*
 * Loads a PDF attachment from memory and shows it one page at a time. load fetches the bytes, and
 * showData opens the document over m_buffer, which reads from m_bytes, so both must stay alive and
 * unchanged while the document is open. Page changes, from the buttons or the view, come back
 * through the navigator's signal to updateSubtitle.
 */
#include "attachments/OLPDFAttachmentViewController.h"

#include "ui_OLPDFAttachmentViewController.h"

#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>

OLPDFAttachmentViewController::OLPDFAttachmentViewController(DMFileAttachmentPtr attachment, QWidget* parent)
    : OLAttachmentViewController(std::move(attachment), parent),
      m_ui(std::make_unique<Ui::OLPDFAttachmentViewController>()) {
    m_ui->setupUi(this);
    m_document = new QPdfDocument(this);
    m_ui->pdfView->setPageMode(QPdfView::PageMode::SinglePage);
    m_ui->pdfView->setZoomMode(QPdfView::ZoomMode::FitInView);
    m_ui->failedLabel->hide();
    connect(m_ui->pdfView->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            &OLPDFAttachmentViewController::updateSubtitle);
    connect(m_ui->previousButton, &QPushButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(m_ui->nextButton, &QPushButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    connect(m_ui->exportButton, &QPushButton::clicked, this, &OLAttachmentViewController::exportToFile);
}

OLPDFAttachmentViewController::~OLPDFAttachmentViewController() {
    // The document is a child object, deleted only after m_buffer and m_bytes are destroyed.
    // Detaching and closing it here ends its use of them in time.
    m_ui->pdfView->setDocument(nullptr);
    m_document->close();
}

QPdfView* OLPDFAttachmentViewController::pdfView() const {
    return m_ui->pdfView;
}

bool OLPDFAttachmentViewController::failedToLoad() const {
    return !m_ui->failedLabel->isHidden();
}

int OLPDFAttachmentViewController::pageCount() const {
    return m_document->pageCount();
}

// The navigator counts from 0, this class from 1.
int OLPDFAttachmentViewController::currentPage() const {
    return m_ui->pdfView->pageNavigator()->currentPage() + 1;
}

// Pages outside 1 to pageCount() are ignored: with 5 pages, 0 and 6 do nothing and 3 jumps to
// index 2. The present zoom is passed along so that the jump keeps it.
void OLPDFAttachmentViewController::goToPage(int page) {
    if (page < 1 || page > pageCount())
        return;
    m_ui->pdfView->pageNavigator()->jump(page - 1, QPointF(), m_ui->pdfView->pageNavigator()->currentZoom());
}

void OLPDFAttachmentViewController::load() {
    m_loaded = false;
    loadData([this](bool) { showData(); });
}

void OLPDFAttachmentViewController::showData() {
    m_bytes = attachment() ? attachment()->data() : QByteArray();
    m_buffer.close();
    // QBuffer keeps a pointer to the array instead of a copy, and setBuffer does nothing on an
    // open buffer, hence the close() before it.
    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_document->load(&m_buffer);
    // A document that opens but has no pages counts as failed too.
    const bool ready = m_document->status() == QPdfDocument::Status::Ready && m_document->pageCount() > 0;
    if (!ready) {
        m_ui->pdfView->hide();
        m_ui->previousButton->hide();
        m_ui->nextButton->hide();
        m_ui->failedLabel->show();
        setWindowFrameBasedOnContentSize(QSize(360, 120));
    } else {
        m_ui->pdfView->setDocument(m_document);
        const QSizeF page = m_document->pagePointSize(0);
        // Page sizes are in points, 72 to the inch. At 96 dpi the scale is 1.33, so a first page
        // of 612x792 points asks for 816x1056 pixels. Later pages do not resize the window.
        const qreal scale = logicalDpiY() / 72.0;
        setWindowFrameBasedOnContentSize(QSize(int(page.width() * scale), int(page.height() * scale)),
                                         QSize(0, m_ui->exportButton->sizeHint().height() + 16));
    }
    // Called directly as well, since loading need not change the current page and so may send no
    // signal.
    updateSubtitle();
    m_loaded = true;
    emit loaded();
}

// On page 3 of 5 both buttons are enabled. With one page or none, both are disabled; with none the
// subtitle is empty.
void OLPDFAttachmentViewController::updateSubtitle() {
    const int count = pageCount();
    m_ui->previousButton->setEnabled(currentPage() > 1);
    m_ui->nextButton->setEnabled(currentPage() < count);
    if (count < 1)
        setWindowSubtitle(QString());
    else if (count < 2)
        setWindowSubtitle(tr("1 page"));
    else
        setWindowSubtitle(tr("page %1 of %2").arg(currentPage()).arg(count));
}
