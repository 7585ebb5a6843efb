#pragma once

#include "platform/foundation/Error.h"

#include <QString>

#include <optional>

// One cell of a CSV record: the field's text (possibly empty), or no value at all
// (`std::nullopt`, the null marker). Empty text and the null marker are different things.
using CSVCell = std::optional<QString>;

// The events of the streaming CSV reader, in file order, on the thread that runs it.
// Records are numbered from 1. An exception thrown by a handler leaves the reader at once.
class CSVReaderDelegate {
public:
    virtual ~CSVReaderDelegate() = default;
    virtual void parserDidBeginDocument() {}
    virtual void parserDidBeginLine(qint64 recordNumber) = 0;
    virtual void parserDidReadField(const CSVCell& field, qint64 index) = 0;
    virtual void parserDidEndLine(qint64 recordNumber) = 0;
    virtual void parserDidEndDocument() {}
    // The reader stops after this; no end of document follows.
    virtual void parserDidFailWithError(const Error& error) = 0;
};
