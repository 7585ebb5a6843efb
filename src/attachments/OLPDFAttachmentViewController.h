#pragma once

#include "attachments/OLAttachmentViewController.h"

#include <QBuffer>

#include <memory>

class QPdfDocument;
class QPdfView;

namespace Ui {
class OLPDFAttachmentViewController;
}

// Shows a PDF attachment page by page; the window title tells the page ("page 3 of 5").
// A document that does not load says so in the window, never as an alert.
class OLPDFAttachmentViewController : public OLAttachmentViewController {
    Q_OBJECT
public:
    explicit OLPDFAttachmentViewController(DMFileAttachmentPtr attachment, QWidget* parent = nullptr);
    ~OLPDFAttachmentViewController() override;

    int pageCount() const;
    // Counted from 1.
    int currentPage() const;
    void goToPage(int page);
    QPdfView* pdfView() const;
    bool failedToLoad() const;
    bool isLoaded() const { return m_loaded; }

    void load();

signals:
    void loaded();

private:
    void showData();
    void updateSubtitle();

    std::unique_ptr<Ui::OLPDFAttachmentViewController> m_ui;
    QPdfDocument* m_document = nullptr;
    QByteArray m_bytes;
    QBuffer m_buffer;
    bool m_loaded = false;
};
