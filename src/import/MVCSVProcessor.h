#pragma once

#include "import/CSVReader.h"
#include "import/MVCSVProcessorDelegate.h"

#include <QUrl>

#include <memory>

// Reads a CSV file through the streaming reader and hands its header and rows to a
// delegate. With a header, the header may hold no null cell and, while validateColumnCount
// is on, every row must have as many cells as the header; either failure raises
// ISDataFormatException out of process(), and no further event is delivered. So does input
// that is not CSV text: an empty file, one that is not text, one cut inside a quoted cell.
class MVCSVProcessor : private CSVReaderDelegate {
public:
    // The delegate is not owned; setDelegate(nullptr) drops further events.
    MVCSVProcessor(QUrl fileURL, MVCSVProcessorDelegate* delegate);
    ~MVCSVProcessor() override;

    QUrl fileURL() const { return m_fileURL; }
    MVCSVProcessorDelegate* delegate() const { return m_delegate; }
    void setDelegate(MVCSVProcessorDelegate* delegate) { m_delegate = delegate; }

    bool validateColumnCount() const { return m_validateColumnCount; }
    void setValidateColumnCount(bool on) { m_validateColumnCount = on; }
    bool hasHeader() const { return m_hasHeader; }
    void setHasHeader(bool on) { m_hasHeader = on; }
    bool recognizesBackslashesAsEscapes() const { return m_backslashEscapes; }
    void setRecognizesBackslashesAsEscapes(bool on) { m_backslashEscapes = on; }

    // Reads the whole file on the calling thread.
    void process();

    bool parsingHeader() const { return m_parsingHeader; }
    qint64 currentRowNumber() const { return m_currentRowNumber; }
    const CSVRow& headerRow() const { return m_headerRow; }
    const CSVRow& currentRow() const { return m_currentRow; }

    // The reader's side, open so that tests can feed records the reader itself never makes
    // (null cells).
    CSVReaderDelegate& readerEvents() { return *this; }

private:
    void parserDidBeginDocument() override;
    void parserDidBeginLine(qint64 recordNumber) override;
    void parserDidReadField(const CSVCell& field, qint64 index) override;
    void parserDidEndLine(qint64 recordNumber) override;
    void parserDidEndDocument() override;
    void parserDidFailWithError(const Error& error) override;

    QUrl m_fileURL;
    MVCSVProcessorDelegate* m_delegate;
    bool m_validateColumnCount = true;
    bool m_hasHeader = true;
    bool m_backslashEscapes = false;
    std::unique_ptr<CSVReader> m_parser;
    bool m_parsingHeader = false;
    qint64 m_currentRowNumber = 0;
    CSVRow m_headerRow;
    CSVRow m_currentRow;
};
