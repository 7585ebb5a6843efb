/*
 * Decodes the input chunk by chunk and runs a state machine over its characters, telling the
 * delegate about fields and records as they end. parse() resets the state, picks a decoder from
 * the first chunk and passes the text through feed() to feedChar(). When the input ends, finish()
 * closes a record that has no line break after it. A failure goes to the delegate through fail(),
 * and the false result travels back up to parse(), which stops reading.
 */
#include "import/CSVReader.h"

#include "platform/datamodel/KeyloftCSVFormat.h"
#include "platform/foundation/Logging.h"

#include <QCoreApplication>
#include <QFile>

CSVReader::CSVReader(QString filePath, CSVReaderDelegate* delegate)
    : m_path(std::move(filePath)), m_delegate(delegate) {}

bool CSVReader::isLineBreak(QChar c) {
    return KeyloftCSVFormat::isLineBreak(c);
}

bool CSVReader::isWhiteSpace(QChar c) {
    return KeyloftCSVFormat::isWhiteSpace(c);
}

void CSVReader::parse() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(Error(CSVReaderErrorDomain, CSVReaderErrorUnreadable,
                   QCoreApplication::translate("CSVReader", "Unable to read the file."), file.errorString()));
        return;
    }
    parse(file);
}

void CSVReader::parse(QIODevice& device) {
    // The members that belong to a record are reset by beginRecord(), and the decoder is replaced
    // once the first chunk is read, so one reader can parse several times.
    m_state = State::RecordStart;
    m_failed = false;
    m_escapeNext = false;
    m_recordNumber = 0;
    m_sawText = false;
    if (m_delegate)
        m_delegate->parserDidBeginDocument();
    bool first = true;
    for (;;) {
        QByteArray chunk(ChunkSize, Qt::Uninitialized);
        const qint64 length = device.read(chunk.data(), ChunkSize);
        if (length < 0) {
            fail(Error(CSVReaderErrorDomain, CSVReaderErrorUnreadable,
                       QCoreApplication::translate("CSVReader", "Unable to read the file."), device.errorString()));
            return;
        }
        if (length == 0)
            break;
        chunk.truncate(length);
        if (first) {
            first = false;
            chooseDecoder(chunk);
        }
        // The decoder keeps its state between calls, so a character cut by a chunk boundary
        // survives: with "é" as C3 A9, C3 may end one chunk and A9 begin the next.
        const QString text = m_decoder.decode(chunk);
        m_sawText |= !text.isEmpty();
        if (m_decoder.hasError()) {
            fail(notTextError());
            return;
        }
        if (!feed(text))
            return;
    }
    // Still false when the input had no bytes or just a mark, which chooseDecoder() has removed by
    // then.
    if (!m_sawText) {
        fail(Error(CSVReaderErrorDomain, CSVReaderErrorEmpty,
                   QCoreApplication::translate("CSVReader", "The file is empty.")));
        return;
    }
    finish();
}

void CSVReader::chooseDecoder(QByteArray& firstChunk) {
    // Each mark states its length because the UTF-32 marks hold zero bytes, at which a plain
    // literal would be cut short.
    struct Mark {
        QByteArrayView bytes;
        QStringConverter::Encoding encoding;
    };
    // UTF-32 little-endian starts like UTF-16 little-endian: test it first.
    static const Mark marks[] = {
        {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE},
        {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE},
        {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
        {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
        {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    };
    for (const Mark& mark : marks) {
        if (firstChunk.startsWith(mark.bytes)) {
            // The mark is gone; a second U+FEFF would be text.
            m_decoder = QStringDecoder(mark.encoding, QStringConverter::Flag::ConvertInitialBom);
            firstChunk.remove(0, mark.bytes.size());
            return;
        }
    }
    // Unlike a mark, the signature stays in the chunk: it is an escape sequence that the decoder
    // itself has to see.
    if (firstChunk.startsWith(QByteArrayView("\x1B$)C"))) {
        m_decoder = QStringDecoder("ISO-2022-KR");
        if (m_decoder.isValid())
            return;
        qCWarning(lcImport) << "no ISO-2022-KR decoder available; reading as UTF-8";
        m_decoder = QStringDecoder(QStringConverter::Utf8);
        return;
    }
    // Bytes that are not UTF-8 make the decoder report an error: the file is not text.
    m_decoder = QStringDecoder(QStringConverter::Utf8);
}

Error CSVReader::notTextError() {
    return Error(CSVReaderErrorDomain, CSVReaderErrorNotText,
                 QCoreApplication::translate("CSVReader",
                                             "The file is not a text file. Choose the CSV file that was exported."));
}

bool CSVReader::feed(QStringView text) {
    for (QChar c : text) {
        // NUL is valid UTF-8, so the decoder lets it pass. UTF-16 text without a mark typically
        // ends here, since its "A" is the bytes 41 and 00.
        if (c.isNull()) {
            fail(notTextError());
            return false;
        }
        if (!feedChar(c))
            return false;
    }
    return true;
}

// Takes one character. A state that needs the next character to decide changes state and feeds the
// same character again. For "a""b",c the quote after a leads to QuoteInQuoted, the next quote
// returns to Quoted and adds one quote, and the quote after b is found to be the closing one when
// the comma arrives. The fields are a"b and c.
bool CSVReader::feedChar(QChar c) {
    switch (m_state) {
    case State::BetweenRecords:
        // Swallows the rest of a run of line breaks: in CR LF the CR ends the record and the LF is
        // dropped here.
        if (isLineBreak(c))
            return true;
        [[fallthrough]];
    case State::RecordStart:
        beginRecord();
        m_state = State::FieldStart;
        return feedChar(c);
    case State::QuoteInQuoted:
        if (c == u'"') {
            m_state = State::Quoted;
            return append(c);
        }
        m_state = State::AfterQuoted;
        return feedChar(c);
    default:
        break;
    }

    // Tested before quotes, delimiters and line breaks, so an escaped one is plain text: with
    // escapes on, a\,b is the single field a,b. Leaving FieldStart keeps a later quote in that
    // field from opening a quoted part.
    if (m_escapeNext) {
        m_escapeNext = false;
        if (m_state == State::FieldStart)
            m_state = State::Unquoted;
        return append(c);
    }
    // After a closing quote a backslash is no escape and falls through to the unexpected character
    // error.
    if (m_backslashEscapes && c == u'\\' && m_state != State::AfterQuoted) {
        m_escapeNext = true;
        if (m_state == State::FieldStart)
            m_state = State::Unquoted;
        return true;
    }
    // Must come before the delimiter and line break tests, as both are ordinary text inside
    // quotes.
    if (m_state == State::Quoted) {
        if (c == u'"') {
            m_state = State::QuoteInQuoted;
            return true;
        }
        return append(c);
    }
    // Tested before white space, so a tab works as the delimiter instead of being added to the
    // field.
    if (c == m_delimiter) {
        m_state = State::FieldStart;
        return endField();
    }
    if (isLineBreak(c)) {
        if (!endField())
            return false;
        endRecord();
        m_state = State::BetweenRecords;
        return true;
    }
    switch (m_state) {
    // White space leaves the state at FieldStart, so a quote after leading blanks still opens a
    // quoted field. Once another character has moved it to Unquoted, a quote is plain text, as in
    // 5"x.
    case State::FieldStart:
        if (c == u'"') {
            m_state = State::Quoted; // the white space before the quote stays in the text
            m_quoteRecord = m_recordNumber;
            return true;
        }
        if (!isWhiteSpace(c))
            m_state = State::Unquoted;
        return append(c);
    case State::AfterQuoted:
        if (isWhiteSpace(c))
            return append(c);
        // The record ends with the field just closed; then the reader stops.
        if (!endField())
            return false;
        endRecord();
        if (!m_failed)
            fail(unexpectedCharacterError(c));
        return false;
    default: // Unquoted
        return append(c);
    }
}

// Closes what the last character left open. The default case covers a closing quote at the very
// end, still in QuoteInQuoted, and a trailing delimiter: "a," leaves FieldStart and yields a
// second, empty field.
void CSVReader::finish() {
    switch (m_state) {
    case State::RecordStart:
    case State::BetweenRecords:
        break;
    case State::Quoted:
        // Never closed: the file was cut off, or a quote is missing; nothing of it is used.
        fail(Error(CSVReaderErrorDomain, CSVReaderErrorUnterminatedQuote,
                   QCoreApplication::translate("CSVReader", "The file ends inside a quoted cell that begins in row %1.")
                       .arg(m_quoteRecord)));
        return;
    default:
        if (!endField())
            return;
        endRecord();
        break;
    }
    if (!m_failed && m_delegate)
        m_delegate->parserDidEndDocument();
}

// The number is raised before it is reported, so the first record is number 1.
void CSVReader::beginRecord() {
    ++m_recordNumber;
    m_fieldIndex = 0;
    m_recordLength = 0;
    m_field.clear();
    m_escapeNext = false;
    if (m_delegate)
        m_delegate->parserDidBeginLine(m_recordNumber);
}

// Hands the field to the delegate at once, before its record is known to be complete;
// parserDidEndLine() is what confirms the record. Indexes 0 to 65535 pass, and the 65537th field
// fails.
bool CSVReader::endField() {
    if (m_fieldIndex >= MaximumFieldsPerRecord) {
        fail(Error(CSVReaderErrorDomain, CSVReaderErrorRecordTooLarge,
                   QCoreApplication::translate("CSVReader", "Record %1 has more than %2 fields, unable to proceed")
                       .arg(m_recordNumber)
                       .arg(MaximumFieldsPerRecord)));
        return false;
    }
    const QString text = std::exchange(m_field, QString());
    if (m_delegate)
        m_delegate->parserDidReadField(CSVCell(text), m_fieldIndex);
    ++m_fieldIndex;
    return true;
}

void CSVReader::endRecord() {
    m_escapeNext = false;
    if (m_delegate)
        m_delegate->parserDidEndLine(m_recordNumber);
}

bool CSVReader::append(QChar c) {
    // Counts the characters kept across all fields of the record, not per field. Delimiters and
    // enclosing quotes are left out, so "a",b counts 2.
    if (++m_recordLength > MaximumRecordLength) {
        fail(Error(CSVReaderErrorDomain, CSVReaderErrorRecordTooLarge,
                   QCoreApplication::translate("CSVReader", "Record %1 is longer than %2 characters, unable to proceed")
                       .arg(m_recordNumber)
                       .arg(MaximumRecordLength)));
        return false;
    }
    m_field.append(c);
    return true;
}

// Drops the text of the unfinished field. Callers must return right after this, so that the
// delegate hears of one failure and no further events.
void CSVReader::fail(const Error& error) {
    m_failed = true;
    m_field.clear();
    if (m_delegate)
        m_delegate->parserDidFailWithError(error);
}

Error CSVReader::unexpectedCharacterError(QChar found) const {
    // Gives the code in upper-case hexadecimal without padding: a comma becomes 2C. It lets the
    // message identify characters that do not show, such as a tab.
    const auto hex = [](QChar c) { return QString::number(c.unicode(), 16).toUpper(); };
    return Error(CSVReaderErrorDomain, CSVReaderErrorUnexpectedDelimiter,
                 QStringLiteral("Unexpected delimiter. Expected '%1' (0x%2), but got '%3' (0x%4)")
                     .arg(m_delimiter)
                     .arg(hex(m_delimiter))
                     .arg(found)
                     .arg(hex(found)));
}
