#pragma once

#include "import/CSVReaderDelegate.h"

#include <QString>
#include <QStringDecoder>

class QIODevice;

// Error domain of the CSV reader's own failures.
inline const QString CSVReaderErrorDomain = QStringLiteral("CSVReaderErrorDomain");

enum CSVReaderErrorCode {
    CSVReaderErrorUnexpectedDelimiter = 1, // a character after a closing quote
    CSVReaderErrorRecordTooLarge = 2,      // a record beyond the limits below
    CSVReaderErrorUnreadable = 3,          // the file cannot be opened or read
    // The input is not CSV text at all; the processor raises these as format errors.
    CSVReaderErrorEmpty = 4,             // no byte beyond a byte-order mark
    CSVReaderErrorNotText = 5,           // a NUL character or bytes invalid in the encoding
    CSVReaderErrorUnterminatedQuote = 6, // the input ends inside a quoted field
};

// A streaming reader of quoted CSV: reads its input in chunks of 512 bytes and reports
// every record as soon as it is complete.
//
// - Encoding: a byte-order mark selects UTF-32 or UTF-16 (either byte order) or UTF-8, the
//   signature ESC $ ) C selects ISO-2022-KR; otherwise UTF-8. Bytes that are not valid in the
//   encoding, or a NUL character, fail the reader as not a text file; so does an input
//   without a byte beyond its mark (the file is empty).
// - Any run of line breaks (LF, VT, FF, CR, NEL, LS, PS) ends one record; blank lines make no
//   record, but input that begins with a line break yields a first record of one empty field.
// - A field whose first character after white space is a double quote is quoted: delimiters
//   and line breaks belong to it, two double quotes stand for one. White space around a
//   field belongs to its text. A character other than white space, the delimiter or a line
//   break after the closing quote fails the reader (the record is reported up to there).
// - A quoted field that never closes fails the reader at the end of the input, naming the
//   record in which it began.
//
// Memory per record is bounded: a record longer than MaximumRecordLength characters or with
// more than MaximumFieldsPerRecord fields fails the reader with CSVReaderErrorRecordTooLarge
// instead of being held in memory; that record is not reported.
class CSVReader {
public:
    static constexpr qint64 ChunkSize = 512;
    static constexpr qint64 MaximumRecordLength = 16 * 1024 * 1024;
    static constexpr qint64 MaximumFieldsPerRecord = 65536;

    CSVReader(QString filePath, CSVReaderDelegate* delegate);

    void setDelimiter(QChar delimiter) { m_delimiter = delimiter; }
    void setRecognizesBackslashesAsEscapes(bool on) { m_backslashEscapes = on; }

    // Reads the file to its end or to the first failure, delivering the events on the
    // calling thread.
    void parse();
    // The same over an open device (tests and in-memory input).
    void parse(QIODevice& device);

    static bool isLineBreak(QChar c);
    static bool isWhiteSpace(QChar c); // white space that is not a line break

private:
    enum class State { RecordStart, FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterQuoted, BetweenRecords };

    void chooseDecoder(QByteArray& firstChunk);
    // False once the reader has failed.
    bool feed(QStringView text);
    bool feedChar(QChar c);
    void finish();
    void beginRecord();
    bool endField();
    void endRecord();
    bool append(QChar c);
    void fail(const Error& error);
    Error unexpectedCharacterError(QChar found) const;
    static Error notTextError();

    QString m_path;
    CSVReaderDelegate* m_delegate;
    QChar m_delimiter = u',';
    bool m_backslashEscapes = false;

    QStringDecoder m_decoder;
    State m_state = State::RecordStart;
    bool m_escapeNext = false;
    bool m_failed = false;
    bool m_sawText = false;
    qint64 m_quoteRecord = 0;
    QString m_field;
    qint64 m_recordNumber = 0;
    qint64 m_fieldIndex = 0;
    qint64 m_recordLength = 0;
};
