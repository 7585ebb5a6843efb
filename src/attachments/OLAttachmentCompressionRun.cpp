/*
 * Works through m_tooLarge one import at a time: start() opens the sheet, compressNext() sends one
 * import to a worker thread, and the watcher's finished handler reports it to the sheet and calls
 * compressNext() again. The worker touches just the import; m_next, m_running and m_sheetClosed
 * stay with the object's own thread and need no lock.
 */
#include "attachments/OLAttachmentCompressionRun.h"

#include <QFutureWatcher>
#include <QtConcurrent>

namespace {

OLAttachmentCompressionRun::Compressor& compressor() {
    static OLAttachmentCompressionRun::Compressor c;
    return c;
}

} // namespace

OLAttachmentCompressionRun::OLAttachmentCompressionRun(QWidget* window, QList<MVAttachmentImportPtr> standard,
                                                       QList<MVAttachmentImportPtr> tooLarge, Finished finished)
    : m_sheet(new OLCompressionProgressViewController(window)), m_tooLarge(std::move(tooLarge)),
      m_finished(std::move(finished)) {
    // The sheet deletes itself when closed, which is why m_sheet is a QPointer and is tested
    // before later use.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setStandardAttachmentImports(standard);
    m_sheet->setTooLargeAttachmentImports(m_tooLarge);
    m_sheet->setCompressionProgressDelegate(this);
    // The ended signal must wait for both the sheet and the worker. If the sheet closes during the
    // second of three compressions, m_running is true and nothing is emitted here; when that
    // compression ends, compressNext() sees m_sheetClosed and emits it.
    connect(m_sheet, &QDialog::finished, this, [this] {
        m_sheetClosed = true;
        if (!m_running)
            emit ended();
    });
}

OLAttachmentCompressionRun::~OLAttachmentCompressionRun() {
    // A sheet that outlives the run must not call back into it.
    if (m_sheet)
        m_sheet->setCompressionProgressDelegate(nullptr);
}

void OLAttachmentCompressionRun::setCompressor(Compressor c) {
    compressor() = std::move(c);
}

void OLAttachmentCompressionRun::start() {
    m_sheet->open();
    compressNext();
}

void OLAttachmentCompressionRun::compressNext() {
    if (m_sheetClosed || !m_sheet || m_sheet->canceledCompression() || m_next >= m_tooLarge.size()) {
        m_running = false;
        if (m_sheetClosed)
            emit ended();
        return;
    }
    m_running = true;
    const MVAttachmentImportPtr import = m_tooLarge.at(m_next++);
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, import] {
        watcher->deleteLater();
        if (m_sheet && !m_sheetClosed)
            m_sheet->compressionCompletedForAttachmentImport(import);
        compressNext();
    });
    watcher->setFuture(QtConcurrent::run([import] {
        if (compressor())
            compressor()(import);
        else
            import->compressAttachment();
    }));
}

void OLAttachmentCompressionRun::finishedCompressingAttachmentImports(const QList<MVAttachmentImportPtr>& imports) {
    if (m_finished)
        m_finished(imports);
}
