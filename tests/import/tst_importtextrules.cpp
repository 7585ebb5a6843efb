/*
 * Pins down the text rules for imports: when text counts as a non-zero integer, how a typed note
 * splits into labelled values, and how colon lines and alternating cells become pairs. Qt Test
 * runs a test function once for each row its _data partner adds, and QFETCH reads that row's
 * columns by name. Parsed values go through described(), so the expectations are plain string
 * lists in which order counts.
 */
#include "ImportTests.h"
#include "import/ImportTextRules.h"

#include <QTest>

using namespace ImportTextRules;

Q_DECLARE_METATYPE(QList<ImportTextRules::LabelledValue>)

namespace {
// A value with its note flag set gets "note " in front, so label Notes with value a becomes "note
// Notes=a".
QStringList described(const QList<LabelledValue>& values) {
    QStringList lines;
    for (const LabelledValue& value : values)
        lines << (value.note ? QStringLiteral("note ") : QString()) + value.label + u'=' + value.value;
    return lines;
}
} // namespace

void TestImportTextRules::integerValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("nonZero");
    // Digits are read up to the first other character, so "\t3x" counts as 3. The long run of
    // nines exceeds 64 bits and must still count as non-zero.
    for (const char* yes : {"1", "2", "-1", "  +7", "\t3x", "007", "99999999999999999999999"})
        QTest::newRow(yes) << QString::fromLatin1(yes) << true;
    // "0.5" stops at the point with 0, and in "+ 1" the space after the sign ends the number
    // before a digit.
    for (const char* no : {"0", "", " ", "true", "x1", "+", "-0", "000", "0.5", "+ 1"})
        QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(QString::fromLatin1(no))))
            << QString::fromLatin1(no) << false;
}

void TestImportTextRules::integerValue() {
    QFETCH(QString, text);
    QFETCH(bool, nonZero);
    QCOMPARE(integerValueIsNonZero(text), nonZero);
}

void TestImportTextRules::typedNotes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("credit card") << "NoteType:Credit Card\nLanguage:en-US\nNumber:42\nNotes:first\nsecond" << true
                                 << QStringList{"Number=42", "note Notes=first\nsecond"};
    QTest::newRow("further colons stay in the value")
        << "NoteType:Card\nExpiration Date:01:25" << true << QStringList{"Expiration Date=01:25"};
    // The split is at the first colon and keeps the spaces: label " Key ", value " v ". Blank
    // lines inside the notes vanish, so a, blank, b becomes "a\nb".
    QTest::newRow("nothing trimmed, empty values and lines skipped")
        << "NoteType:X\n Key : v \nEmpty:\nNo colon\n\nNotes:a\n\nb\n"
        << true << QStringList{" Key = v ", "note Notes=a\nb"};
    // Text after Notes: belongs to the note even if it looks like a key, here After:1.
    QTest::newRow("notes end the list") << "NoteType:X\nNotes:\nlater\nAfter:1" << true
                                        << QStringList{"note Notes=\nlater\nAfter:1"};
    QTest::newRow("empty notes give nothing") << "NoteType:X\nNotes:\n\n" << true << QStringList{};
    QTest::newRow("not typed") << "Some text\nNoteType:X" << false << QStringList{};
    QTest::newRow("key compared exactly") << "notetype:X\nA:b" << false << QStringList{};
}

void TestImportTextRules::typedNotes() {
    QFETCH(QString, text);
    QFETCH(bool, typed);
    QFETCH(QStringList, values);
    // Language is passed as a key to leave out, which is why the credit card row expects no
    // Language value.
    const auto parsed = typedNoteValues(text, {QStringLiteral("Language")});
    // A typed note without values gives an empty list, not an absent result.
    QCOMPARE(parsed.has_value(), typed);
    if (parsed)
        QCOMPARE(described(*parsed), values);
}

void TestImportTextRules::colonLines() {
    // "a: b: c" is dropped because it has two separators; a missing label is allowed.
    QCOMPARE(described(colonSeparatedLines(QStringLiteral("Color: blue\nx: null\n: extra\na: b: c\nno colon here"))),
             (QStringList{"Color=blue", "=extra"}));
    // The separator is a colon with a space, so "k:v" is no pair. One space goes with it and the
    // second stays in the value.
    QCOMPARE(described(colonSeparatedLines(QStringLiteral("k:v\nk: \n k :  v"))), QStringList{" k = v"});
}

void TestImportTextRules::pairs_data() {
    QTest::addColumn<QList<CSVCell>>("row");
    QTest::addColumn<int>("first");
    QTest::addColumn<QStringList>("values");
    using C = CSVCell;
    QTest::newRow("pairs from 1") << QList<C>{"Club", "Account", "123", "*Membership", "A-17"} << 1
                                  << QStringList{"Account=123", "*Membership=A-17"};
    QTest::newRow("label without value ignored")
        << QList<C>{"Club", "Account", "123", "Extra"} << 1 << QStringList{"Account=123"};
    // From cell 1 the pairs are (A, empty), (empty, v), (null, w) and (B, null); just the second
    // survives.
    QTest::newRow("empty value or null cell skipped, empty label kept")
        << QList<C>{"t", "A", "", "", "v", std::nullopt, "w", "B", std::nullopt} << 1 << QStringList{"=v"};
    QTest::newRow("row shorter than the first pair") << QList<C>{"a", "b"} << 7 << QStringList{};
}

void TestImportTextRules::pairs() {
    QFETCH(QList<CSVCell>, row);
    QFETCH(int, first);
    QFETCH(QStringList, values);
    QCOMPARE(described(labelValuePairs(row, first)), values);
}
