/*
 * Runs an optional counting pass, then the importing pass, whose processor calls back into this
 * object. The transaction is opened before process() because the callbacks at its end commit it or
 * roll it back.
 */
#include "import/CSVImportOperation.h"

#include "import/CSVFileRowCounter.h"

void CSVImportOperation::importFile() {
    if (delegateImplements(ImportOperationDelegate::ImportProgressShouldUseMaximumValue)) {
        CSVFileRowCounter counter(fileURL());
        counter.process();
        // An empty count posts no maximum, so the delegate never gets a range of zero.
        if (counter.rowCount() != 0)
            postMaximum(float(counter.rowCount()));
    }
    m_processor = std::make_unique<MVCSVProcessor>(fileURL(), static_cast<MVCSVProcessorDelegate*>(this));
    configureProcessor(*m_processor);
    beginTransaction();
    m_processor->process();
}

void CSVImportOperation::processorFinished(MVCSVProcessor* processor) {
    (void)processor;
    commitTransaction();
    postCompleted();
    if (statisticsAction() >= 0)
        reportStatistics(statisticsAction());
}

void CSVImportOperation::processorDidFailWithError(MVCSVProcessor* processor, const Error& error) {
    (void)processor;
    rollbackTransaction();
    postError(errorForReaderFailure(error));
}
