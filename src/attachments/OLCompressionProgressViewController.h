#pragma once

#include "platform/datamodel/MVAttachmentImport.h"

#include <QDialog>
#include <QList>

#include <memory>

class OLCompressionProgressCellView;

namespace Ui {
class OLCompressionProgressViewController;
}

// Handed the imports to add once compression is over.
class OLCompressionProgressDelegate {
public:
    virtual ~OLCompressionProgressDelegate() = default;
    virtual void finishedCompressingAttachmentImports(const QList<MVAttachmentImportPtr>& imports) = 0;
};

// The sheet over the entry editor while images too large to attach are compressed: a row per
// image with its state, the count done and failed, Cancel while it runs and Done at the end.
// Done hands back the imports that fit and the images that compressed; Cancel hands back
// nothing.
class OLCompressionProgressViewController : public QDialog {
    Q_OBJECT
public:
    explicit OLCompressionProgressViewController(QWidget* parent = nullptr);
    ~OLCompressionProgressViewController() override;

    OLCompressionProgressDelegate* compressionProgressDelegate() const { return m_delegate; }
    void setCompressionProgressDelegate(OLCompressionProgressDelegate* delegate) { m_delegate = delegate; }
    QList<MVAttachmentImportPtr> standardAttachmentImports() const { return m_standard; }
    void setStandardAttachmentImports(const QList<MVAttachmentImportPtr>& imports) { m_standard = imports; }
    QList<MVAttachmentImportPtr> tooLargeAttachmentImports() const { return m_tooLarge; }
    void setTooLargeAttachmentImports(const QList<MVAttachmentImportPtr>& imports);

    bool canceledCompression() const { return m_canceled; }

    // One import finished (main thread).
    void compressionCompletedForAttachmentImport(const MVAttachmentImportPtr& import);

    QString totalProgressText() const;
    QString totalErrorsText() const;
    QString actionButtonText() const;
    int progressValue() const;
    OLCompressionProgressCellView* cellView(int row) const;

public slots:
    void cancelCompression();
    void doneButtonPressed();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void reset();
    void actionPressed();

    std::unique_ptr<Ui::OLCompressionProgressViewController> m_ui;
    OLCompressionProgressDelegate* m_delegate = nullptr;
    QList<MVAttachmentImportPtr> m_standard;
    QList<MVAttachmentImportPtr> m_tooLarge;
    bool m_canceled = false;
    bool m_done = false;
};
