/*
 * Counts CSV rows by acting as its own processor's delegate.
 */
#include "import/CSVFileRowCounter.h"

CSVFileRowCounter::CSVFileRowCounter(const QUrl& fileURL) : m_processor(fileURL, this) {
    m_processor.setValidateColumnCount(false);
}
