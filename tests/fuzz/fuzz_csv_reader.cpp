// The streaming CSV reader over arbitrary bytes, with both delimiter and escape settings.
#include "import/CSVReader.h"
#include "FuzzSupport.h"

#include <QBuffer>

namespace {

class CountingDelegate : public CSVReaderDelegate {
public:
    void parserDidBeginLine(qint64 recordNumber) override { lastRecord = recordNumber; }
    void parserDidReadField(const CSVCell& field, qint64) override { characters += field ? field->size() : 0; }
    void parserDidEndLine(qint64 recordNumber) override {
        if (recordNumber != lastRecord)
            __builtin_trap(); // a record must end as it began
    }
    void parserDidFailWithError(const Error&) override {}
    qint64 lastRecord = 0;
    qint64 characters = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the reader's settings; the rest is the file.
    const uint8_t settings = data[0];
    QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    CountingDelegate delegate;
    CSVReader reader(QString(), &delegate);
    reader.setDelimiter((settings & 1) ? u'\t' : u',');
    reader.setRecognizesBackslashesAsEscapes(settings & 2);
    reader.parse(buffer);
    return 0;
}
