#pragma once

#include "import/CSVReaderDelegate.h"

#include <QList>

class MVCSVProcessor;

// The cells of one record, in column order.
using CSVRow = QList<CSVCell>;

// The client of an MVCSVProcessor. Every event arrives on the thread that called process().
class MVCSVProcessorDelegate {
public:
    virtual ~MVCSVProcessorDelegate() = default;
    // Once, before the file is read.
    virtual void processorStarted(MVCSVProcessor* processor) = 0;
    // The header record passed the header check (only while the processor has a header).
    virtual void processorDidReadHeader(MVCSVProcessor* processor, const CSVRow& header) {
        (void)processor;
        (void)header;
    }
    // A data record passed the column-count check.
    virtual void processorDidReadRow(MVCSVProcessor* processor, const CSVRow& row) = 0;
    // The end of the file, reached without a reader failure.
    virtual void processorFinished(MVCSVProcessor* processor) = 0;
    // The reader failed; `error` is the reader's own error.
    virtual void processorDidFailWithError(MVCSVProcessor* processor, const Error& error) = 0;
};
