/*
 * Feeds CSV bytes to MVCSVProcessor and CSVFileRowCounter and compares what they report. For the
 * table tests, process() writes the bytes to a temporary file, runs the processor with an EventLog
 * as its delegate and returns the calls as text, so a row can state a whole pass as a list of
 * strings. Failures come by two roads: reader errors reach the delegate as "failed:", format
 * errors are thrown and logged as "raised:". Other tests drive the reader callbacks by hand or run
 * the processor on a worker thread.
 */
#include "import/CSVFileRowCounter.h"
#include "import/ISDataFormatException.h"
#include "ImportTests.h"
#include "import/MVCSVProcessor.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// The brackets show where cells begin and end, and keep empty text apart from null: a, empty text
// and null give "[a][](null)".
QString render(const CSVRow& cells) {
    QString text;
    for (const CSVCell& cell : cells)
        text += cell ? u'[' + *cell + u']' : QStringLiteral("(null)");
    return text;
}

// Writes every processor event as one line of text.
class EventLog : public MVCSVProcessorDelegate {
public:
    void processorStarted(MVCSVProcessor*) override { add(QStringLiteral("started")); }
    void processorDidReadHeader(MVCSVProcessor*, const CSVRow& header) override {
        add(QStringLiteral("header:") + render(header));
    }
    void processorDidReadRow(MVCSVProcessor*, const CSVRow& row) override { add(QStringLiteral("row:") + render(row)); }
    void processorFinished(MVCSVProcessor*) override { add(QStringLiteral("finished")); }
    void processorDidFailWithError(MVCSVProcessor*, const Error& error) override {
        add(QStringLiteral("failed:%1:%2").arg(error.code()).arg(error.localizedDescription()));
    }
    // All events pass through here so that each one also records its thread. There is no lock, so
    // read the log only after the thread that writes it has ended.
    void add(const QString& event) {
        events << event;
        threads.insert(QThread::currentThread());
    }
    QStringList events;
    QSet<QThread*> threads;
};

// The path is good only while dir lives, because QTemporaryDir removes its folder when destroyed.
// A second call with the same dir overwrites the first file.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("input.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test input");
    return path;
}

// The events of one pass, with a raised format exception as its last line.
QStringList process(const QByteArray& input, const QString& options = {}) {
    QTemporaryDir dir;
    EventLog log;
    MVCSVProcessor processor(QUrl::fromLocalFile(writeFile(dir, input)), &log);
    processor.setHasHeader(!options.contains(QStringLiteral("noheader")));
    processor.setValidateColumnCount(!options.contains(QStringLiteral("novalidate")));
    processor.setRecognizesBackslashesAsEscapes(options.contains(QStringLiteral("backslash")));
    try {
        processor.process();
    } catch (const ISDataFormatException& exception) {
        // Added after the events already logged, so the result shows how far the pass came before
        // the exception.
        log.add(QStringLiteral("raised:") + exception.reason());
    }
    return log.events;
}

// The byte-order mark is what tells the reader the encoding in the UTF-16 and UTF-32 rows, so the
// encoder must write it.
QByteArray encoded(QStringConverter::Encoding encoding, const QString& text) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace

void TestCSVReader::records_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("events");

    const QString started = QStringLiteral("started");
    const QString finished = QStringLiteral("finished");
    const auto events = [&](QStringList middle, const QString& last) {
        return QStringList{started} + middle + QStringList{last};
    };
    // Input that is no CSV text raises a format error; nothing of it reaches the client.
    const QString empty = QStringLiteral("raised:The file is empty.");
    const QString notText =
        QStringLiteral("raised:The file is not a text file. Choose the CSV file that was exported.");
    QTest::newRow("empty file") << QByteArray() << QString() << QStringList{started, empty};
    // A mark is not content: a file with nothing after it counts as empty.
    QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF") << QString() << QStringList{started, empty};
    // The length is given because the literal contains NUL bytes; without it QByteArray would stop
    // at the first one.
    QTest::newRow("a PNG image") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20) << QString()
                                 << QStringList{started, notText};
    // Events already delivered are not taken back: the header stays, while the record with the NUL
    // is not reported.
    QTest::newRow("NUL after the header")
        << QByteArray("a,b\n1,\0\n", 8) << QString() << QStringList{started, "header:[a][b]", notText};
    // The bad bytes start at offset 602 (2 for the header line, 600 for the filler), past the
    // first 512-byte chunk, so the header is out before they are read.
    QTest::newRow("invalid UTF-8 in a later chunk") << QByteArray("h\n" + QByteArray(600, 'x') + "\xFF\xFE\x80\n")
                                                    << QString() << QStringList{started, "header:[h]", notText};
    QTest::newRow("header only") << QByteArray("a,b\n") << QString()
                                 << events({QStringLiteral("header:[a][b]")}, finished);
    QTest::newRow("LF, CR and CR LF, last record unterminated")
        << QByteArray("a,b\n1,2\r3,4\r\n5,6") << QString()
        << events({"header:[a][b]", "row:[1][2]", "row:[3][4]", "row:[5][6]"}, finished);
    QTest::newRow("blank lines make no record")
        << QByteArray("a\n\n\r\nb\n\n\n") << QString() << events({"header:[a]", "row:[b]"}, finished);
    // At the very start of the file a line break ends a record with one empty cell. Further on, as
    // the row above shows, an empty line makes no record.
    QTest::newRow("leading line break is an empty header cell")
        << QByteArray("\na\n") << QString() << events({"header:[]", "row:[a]"}, finished);
    // U+2028, U+0085, form feed and vertical tab each end a record. mid(3) cuts off the three-byte
    // UTF-8 mark that encoded() puts in front.
    QTest::newRow("other line breaks end records")
        << encoded(QStringConverter::Utf8, QStringLiteral("a\u2028b\u0085c\fd\ve")).mid(3) << QString()
        << events({"header:[a]", "row:[b]", "row:[c]", "row:[d]", "row:[e]"}, finished);
    QTest::newRow("delimiters and line breaks inside quotes")
        << QByteArray("h1,h2\n\"x,y\",\"l1\r\nl2\"\n") << QString()
        << events({"header:[h1][h2]", "row:[x,y][l1\r\nl2]"}, finished);
    QTest::newRow("doubled quotes") << QByteArray("h\n\"say \"\"hi\"\"\"\n") << QString()
                                    << events({"header:[h]", "row:[say \"hi\"]"}, finished);
    // The quotes go but the spaces outside them stay part of the cell, so ' "a" ' becomes ' a '.
    QTest::newRow("white space around a quoted field stays")
        << QByteArray("h,i\n \"a\" ,\tb \n") << QString() << events({"header:[h][i]", "row:[ a ][\tb ]"}, finished);
    QTest::newRow("quote inside an unquoted field")
        << QByteArray("h\nab\"c\n") << QString() << events({"header:[h]", "row:[ab\"c]"}, finished);
    QTest::newRow("empty and empty quoted cells are empty text")
        << QByteArray("a,,\"\",d\nx,,\"\",y\n") << QString()
        << events({"header:[a][][][d]", "row:[x][][][y]"}, finished);
    // The cell ends at its closing quote, so the row [1][2] is delivered before the failure is
    // reported. Nothing follows: neither the record 3,4 nor "finished".
    QTest::newRow("character after closing quote: row, then failure")
        << QByteArray("a,b\n1,\"2\"x\n3,4\n") << QString()
        << QStringList{started, "header:[a][b]", "row:[1][2]",
                       "failed:1:Unexpected delimiter. Expected ',' (0x2C), but got 'x' (0x78)"};
    // The same stray character, but the row cut short has two cells under three columns. The
    // column check runs when the row is delivered, so its exception comes before the reader's
    // failure.
    QTest::newRow("character after closing quote under a wider header")
        << QByteArray("a,b,c\n1,\"2\"x\n") << QString()
        << QStringList{started, "header:[a][b][c]",
                       "raised:The header row has 3 columns, but row 2 has 2, unable to proceed"};
    QTest::newRow("too few cells") << QByteArray("a,b,c\n1,2\n") << QString()
                                   << QStringList{started, "header:[a][b][c]",
                                                  "raised:The header row has 3 columns, but row 2 has 2, unable to "
                                                  "proceed"};
    QTest::newRow("record number counts records, not lines")
        << QByteArray("a\n\"x\ny\"\n\n1,2\n") << QString()
        << QStringList{started, "header:[a]", "row:[x\ny]",
                       "raised:The header row has 1 columns, but row 3 has 2, unable to proceed"};
    QTest::newRow("too few cells, check off") << QByteArray("a,b,c\n1,2\n") << QStringLiteral("novalidate")
                                              << events({"header:[a][b][c]", "row:[1][2]"}, finished);
    QTest::newRow("no header") << QByteArray("a,b\n1\n") << QStringLiteral("noheader novalidate")
                               << events({"row:[a][b]", "row:[1]"}, finished);
    // Without a header the expected column count stays 0, so the check refuses the first row.
    // Files without a header need the check off as well.
    QTest::newRow("no header, check on")
        << QByteArray("a,b\n") << QStringLiteral("noheader")
        << QStringList{started, "raised:The header row has 0 columns, but row 1 has 2, unable to proceed"};
    // The open quote takes in everything up to the end of the file, including "2,3". The message
    // therefore names row 3, where the cell began.
    QTest::newRow("file cut inside a quoted cell names its row")
        << QByteArray("a,b\n1,2\n3,\"open\n2,3\n") << QStringLiteral("novalidate")
        << QStringList{started, "header:[a][b]", "row:[1][2]",
                       "raised:The file ends inside a quoted cell that begins in row 3."};
    QTest::newRow("backslash escapes when asked") << QByteArray("h,i\na\\,b,\"q\\\"\"\n") << QStringLiteral("backslash")
                                                  << events({"header:[h][i]", "row:[a,b][q\"]"}, finished);
    QTest::newRow("backslashes are text by default")
        << QByteArray("h\na\\b\n") << QString() << events({"header:[h]", "row:[a\\b]"}, finished);
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, the "a" would become part of \xBF.
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF"
                                              "a,\xC3\xA9\n")
                                << QString() << events({"header:[a][\u00E9]"}, finished);
    QTest::newRow("UTF-16 LE mark") << encoded(QStringConverter::Utf16LE, QStringLiteral("a,\u00E9\n1,2")) << QString()
                                    << events({"header:[a][\u00E9]", "row:[1][2]"}, finished);
    QTest::newRow("UTF-16 BE mark") << encoded(QStringConverter::Utf16BE, QStringLiteral("a\n\u20AC")) << QString()
                                    << events({"header:[a]", "row:[\u20AC]"}, finished);
    QTest::newRow("UTF-32 LE mark") << encoded(QStringConverter::Utf32LE, QStringLiteral("a\nb")) << QString()
                                    << events({"header:[a]", "row:[b]"}, finished);
    QTest::newRow("UTF-32 BE mark") << encoded(QStringConverter::Utf32BE, QStringLiteral("a\nb")) << QString()
                                    << events({"header:[a]", "row:[b]"}, finished);
    // Here the bad bytes lie within the first 512 bytes and not even the header is reported,
    // unlike the row whose bad bytes come in a later chunk.
    QTest::newRow("not UTF-8 is not text") << QByteArray("h\n\x80\xA5\n") << QString() << QStringList{started, notText};
    // The file opens with the escape sequence that announces ISO-2022-KR. Byte 0x0E then switches
    // to two-byte characters and 0x0F back to ASCII.
    QTest::newRow("ISO-2022-KR signature")
        << QByteArray("\x1B$)Ch\n\x0E\x30\x21\x0F\n") << QString() << events({"header:[h]", "row:[\uAC00]"}, finished);
    // A two-byte character split by the 512-byte chunks, inside and after the first chunk.
    const QByteArray filler(509, 'x');
    // The header line takes 2 bytes and the filler 509, so the first \xC3 is at offset 511, the
    // last byte of the first chunk, and its \xA9 opens the next. The decoder must carry the half
    // character over.
    QTest::newRow("character across chunks")
        << QByteArray("h\n" + filler + "\xC3\xA9" + filler + "\xC3\xA9\n") << QString()
        << events({"header:[h]", QStringLiteral("row:[%1\u00E9%1\u00E9]").arg(QString(filler))}, finished);
}

void TestCSVReader::records() {
    QFETCH(QByteArray, input);
    QFETCH(QString, options);
    QFETCH(QStringList, events);
    QCOMPARE(process(input, options), events);
}

void TestCSVReader::nullCellInHeaderFails() {
    // The reader reports every field as text; a null cell only comes from other readers.
    EventLog log;
    // The URL may be empty because process() is not called; the test plays the reader itself, in
    // the order begin document, begin line, fields, end line.
    MVCSVProcessor processor(QUrl(), &log);
    CSVReaderDelegate& reader = processor.readerEvents();
    reader.parserDidBeginDocument();
    reader.parserDidBeginLine(1);
    reader.parserDidReadField(QStringLiteral("a"), 0);
    reader.parserDidReadField(std::nullopt, 1);
    try {
        // The header is checked when its line ends, not as fields arrive. The field number in the
        // message counts from 0, so the second cell is "field 1".
        reader.parserDidEndLine(1);
        QFAIL("a null header cell passed");
    } catch (const ISDataFormatException& exception) {
        QCOMPARE(exception.name(), QStringLiteral("Data Format Exception"));
        QCOMPARE(exception.reason(), QStringLiteral("Header row field 1 may not be blank"));
    }
    // The header must be refused before the delegate hears of it. "started" is missing too, as
    // parserDidBeginDocument does not send it.
    QVERIFY(log.events.isEmpty());
}

// Each input goes just past one limit: a quoted cell of one character more than
// MaximumRecordLength, and as many commas as MaximumFieldsPerRecord, which makes one field more
// than allowed.
void TestCSVReader::recordLimits_data() {
    QTest::addColumn<QByteArray>("input");
    const QByteArray header("h\n");
    QTest::newRow("unclosed quote running on")
        << header + '"' + QByteArray(int(CSVReader::MaximumRecordLength) + 1, 'x');
    QTest::newRow("too many fields") << header + QByteArray(int(CSVReader::MaximumFieldsPerRecord), ',');
}

void TestCSVReader::recordLimits() {
    QFETCH(QByteArray, input);
    // The column check is off, so that a record of the wrong width cannot raise its own error in
    // place of the limit's.
    const QStringList events = process(input, QStringLiteral("novalidate"));
    QCOMPARE(events.size(), 3);
    QCOMPARE(events.at(1), QStringLiteral("header:[h]"));
    QVERIFY2(events.at(2).startsWith(QStringLiteral("failed:%1:Record 2 ").arg(CSVReaderErrorRecordTooLarge)),
             qPrintable(events.at(2)));
}

// process() must call its delegate on the thread that called it. The log is read only after wait()
// succeeds, when the worker can no longer write to it.
void TestCSVReader::eventsArriveOnTheCallingThread() {
    QTemporaryDir dir;
    const QString path = writeFile(dir, "a,b\n1,2\n3,4\n");
    EventLog log;
    QThread* worker = QThread::create([&] {
        MVCSVProcessor processor(QUrl::fromLocalFile(path), &log);
        processor.process();
    });
    worker->start();
    QVERIFY(worker->wait(10000));
    // Started, header, two rows and finished.
    QCOMPARE(log.events.size(), 5);
    QCOMPARE(log.threads, QSet<QThread*>{worker});
    delete worker;
}

// The header is not counted and differing cell counts do not matter. With a stray character the
// count stops, but the broken record still counts, as it does in the processor: 1,2 and 3,4 and
// 5,6 make 3, and 7,8 is not reached.
void TestCSVReader::rowCounter_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<quint64>("rows");
    QTest::newRow("header only") << QByteArray("a,b\n") << quint64(0);
    QTest::newRow("differing cell counts") << QByteArray("a,b\n1\n1,2,3\n1,2\n") << quint64(3);
    QTest::newRow("stray character in the fourth record") << QByteArray("a,b\n1,2\n3,4\n5,\"6\"x\n7,8\n") << quint64(3);
}

void TestCSVReader::rowCounter() {
    QFETCH(QByteArray, input);
    QFETCH(quint64, rows);
    QTemporaryDir dir;
    CSVFileRowCounter counter(QUrl::fromLocalFile(writeFile(dir, input)));
    counter.process();
    QCOMPARE(counter.rowCount(), rows);
}
