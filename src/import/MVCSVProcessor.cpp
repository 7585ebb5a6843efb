/*
 * Gathers the single cells reported by the CSV reader into whole rows and passes them on to a
 * delegate. process() drives everything: while it parses, the reader calls back for the start of a
 * record, each field and the end of the record. The flag set at the start of a record decides
 * whether its cells go to the header row or to the current row, and which checks apply at its end.
 */
#include "import/MVCSVProcessor.h"

#include "import/ISDataFormatException.h"

#include <QCoreApplication>

MVCSVProcessor::MVCSVProcessor(QUrl fileURL, MVCSVProcessorDelegate* delegate)
    : m_fileURL(std::move(fileURL)), m_delegate(delegate) {}

MVCSVProcessor::~MVCSVProcessor() = default;

void MVCSVProcessor::process() {
    if (m_delegate)
        m_delegate->processorStarted(this);
    m_parser = std::make_unique<CSVReader>(m_fileURL.toLocalFile(), static_cast<CSVReaderDelegate*>(this));
    m_parser->setDelimiter(u',');
    m_parser->setRecognizesBackslashesAsEscapes(m_backslashEscapes);
    m_parser->parse();
}

void MVCSVProcessor::parserDidBeginDocument() {
    m_currentRowNumber = 0;
}

// The header counts as record 1, so row numbers in messages include it. Starting with an empty row
// keeps cells of the previous record out of this one.
void MVCSVProcessor::parserDidBeginLine(qint64 recordNumber) {
    m_currentRowNumber = recordNumber;
    m_parsingHeader = recordNumber == 1 && m_hasHeader;
    if (m_parsingHeader)
        m_headerRow = CSVRow();
    else
        m_currentRow = CSVRow();
}

void MVCSVProcessor::parserDidReadField(const CSVCell& field, qint64 index) {
    (void)index;
    (m_parsingHeader ? m_headerRow : m_currentRow).append(field);
}

void MVCSVProcessor::parserDidEndLine(qint64 recordNumber) {
    (void)recordNumber;
    if (m_parsingHeader) {
        // Only a null cell is refused; a header cell with empty text passes. The number in the
        // message counts from 0.
        for (qsizetype i = 0; i < m_headerRow.size(); ++i)
            if (!m_headerRow.at(i))
                throw ISDataFormatException(QStringLiteral("Header row field %1 may not be blank").arg(i));
        if (m_delegate)
            m_delegate->processorDidReadHeader(this, m_headerRow);
        return;
    }
    // The comparison needs a header. Without one m_headerRow has no cells, so an importer of
    // headerless files has to switch this check off.
    if (m_validateColumnCount && m_currentRow.size() != m_headerRow.size())
        throw ISDataFormatException(
            QCoreApplication::translate("MVCSVProcessor",
                                        "The header row has %1 columns, but row %2 has %3, unable to proceed")
                .arg(m_headerRow.size())
                .arg(m_currentRowNumber)
                .arg(m_currentRow.size()));
    if (m_delegate)
        m_delegate->processorDidReadRow(this, m_currentRow);
}

void MVCSVProcessor::parserDidEndDocument() {
    if (m_delegate)
        m_delegate->processorFinished(this);
}

void MVCSVProcessor::parserDidFailWithError(const Error& error) {
    // Input that is no CSV text at all is malformed data, whichever importer reads it.
    if (error.domain() == CSVReaderErrorDomain &&
        (error.code() == CSVReaderErrorEmpty || error.code() == CSVReaderErrorNotText ||
         error.code() == CSVReaderErrorUnterminatedQuote))
        throw ISDataFormatException(error.localizedDescription());
    // Other reader errors are not thrown but handed to the delegate unchanged.
    if (m_delegate)
        m_delegate->processorDidFailWithError(this, error);
}
