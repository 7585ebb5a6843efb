#pragma once

#include "import/ImportOperationBase.h"
#include "import/MVCSVProcessor.h"

#include <memory>

// The run of an import over a CSV file: the counting pass for the progress maximum (only
// for a delegate that takes one), then one processor pass inside one transaction. The end
// of the file commits, reports completion and the importer's statistics action; a reader
// failure rolls back and reports errorForReaderFailure(). Importers handle the header and
// the rows.
class CSVImportOperation : public ImportOperationBase, protected MVCSVProcessorDelegate {
public:
    using ImportOperationBase::ImportOperationBase;

    MVCSVProcessor* processor() const { return m_processor.get(); }

protected:
    void importFile() override;
    // Options of the import's processor, set before it runs.
    virtual void configureProcessor(MVCSVProcessor& processor) { (void)processor; }
    // The action reported after a committed import; none when negative.
    virtual int statisticsAction() const = 0;
    // What the delegate hears when the reader fails: the reader's error unless overridden.
    virtual Error errorForReaderFailure(const Error& readerError) const { return readerError; }

    void processorFinished(MVCSVProcessor* processor) override;
    void processorDidFailWithError(MVCSVProcessor* processor, const Error& error) override;

private:
    std::unique_ptr<MVCSVProcessor> m_processor;
};
