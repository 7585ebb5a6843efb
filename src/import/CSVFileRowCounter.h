#pragma once

#include "import/MVCSVProcessor.h"

// Counts the data rows of a CSV file (every record after the first) in a pass of its own,
// without checking column counts. A reader failure ends the count where it stands.
class CSVFileRowCounter : private MVCSVProcessorDelegate {
public:
    explicit CSVFileRowCounter(const QUrl& fileURL);

    MVCSVProcessor& processor() { return m_processor; }
    void process() { m_processor.process(); }
    quint64 rowCount() const { return m_rowCount; }
    void setRowCount(quint64 count) { m_rowCount = count; }

private:
    void processorStarted(MVCSVProcessor*) override {}
    void processorDidReadRow(MVCSVProcessor*, const CSVRow&) override { ++m_rowCount; }
    void processorFinished(MVCSVProcessor*) override {}
    void processorDidFailWithError(MVCSVProcessor*, const Error&) override {}

    MVCSVProcessor m_processor;
    quint64 m_rowCount = 0;
};
