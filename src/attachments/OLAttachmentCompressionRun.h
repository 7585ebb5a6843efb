#pragma once

#include "platform/datamodel/MVAttachmentImport.h"
#include "attachments/OLCompressionProgressViewController.h"

#include <QObject>
#include <QPointer>

#include <functional>

// Compresses the images too large to attach, one after the other off the main thread, under
// the progress sheet. Done hands the imports to add to `finished`; Cancel hands nothing, so the
// entry stays as it was (a compression already running ends, and its result is dropped).
class OLAttachmentCompressionRun : public QObject, public OLCompressionProgressDelegate {
    Q_OBJECT
public:
    using Finished = std::function<void(const QList<MVAttachmentImportPtr>& imports)>;

    OLAttachmentCompressionRun(QWidget* window, QList<MVAttachmentImportPtr> standard,
                               QList<MVAttachmentImportPtr> tooLarge, Finished finished);
    ~OLAttachmentCompressionRun() override;

    void start();
    OLCompressionProgressViewController* sheet() const { return m_sheet; }

    void finishedCompressingAttachmentImports(const QList<MVAttachmentImportPtr>& imports) override;

    // Tests hold each compression until they let it go.
    using Compressor = std::function<void(const MVAttachmentImportPtr& import)>;
    static void setCompressor(Compressor compressor);

signals:
    // The sheet is gone and nothing runs any more.
    void ended();

private:
    void compressNext();

    QPointer<OLCompressionProgressViewController> m_sheet;
    QList<MVAttachmentImportPtr> m_tooLarge;
    Finished m_finished;
    qsizetype m_next = 0;
    bool m_running = false;
    bool m_sheetClosed = false;
};
