/*
 * Checks both directions of the Keyloft CSV format: quoting cells, building the header row,
 * joining several values into one cell, and reading headers, cells and favorite flags back. Most
 * tests are tables of input and expected text. labelHeaders instead writes a whole list of labels
 * at once and then parses the results, because the header a label gets can depend on the other
 * labels in the list.
 */
#include "ImportTests.h"
#include "platform/datamodel/KeyloftCSVFormat.h"

#include <QTest>

using namespace KeyloftCSVFormat;

void TestKeyloftCSVFormat::escapeForCSV_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "Entry"
                           << "Entry";
    // An empty cell stays empty and gets no pair of quotes.
    QTest::newRow("empty") << ""
                           << "";
    // Spaces and tabs cause quoting here, though CSV itself would not need it.
    QTest::newRow("space") << "Home Address"
                           << "\"Home Address\"";
    QTest::newRow("tab") << "a\tb"
                         << "\"a\tb\"";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    QTest::newRow("line break") << "a\nb"
                                << "\"a\nb\"";
    // Inner quotes are doubled and the whole cell is then wrapped in one more pair.
    QTest::newRow("quote and comma") << "say \"hi\", now"
                                     << "\"say \"\"hi\"\", now\"";
    // Bars and backslashes are left alone at this level; joinValues escapes bars before the cell
    // is quoted.
    QTest::newRow("bar and backslash stay") << "a\\|b"
                                            << "a\\|b";
}

void TestKeyloftCSVFormat::escapeForCSV() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(KeyloftCSVFormat::escapeForCSV(text), written);
}

void TestKeyloftCSVFormat::headerCells_data() {
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("header");
    // The final cell is expected without quotes although it contains a space, unlike the icon
    // columns. The comparison is on the exact text, so this difference is part of the format.
    QTest::newRow("no labels") << QStringList{}
                               << "Entry,\"Entry Icon\",Category,\"Category Icon\",Favorite,Note Entry";
    // Sorting ignores case, so alpha comes before Beta, and the label without a name takes its
    // place as Untitled, between Home Address and Zeta.
    QTest::newRow("sorted, quoted, untitled")
        << QStringList{"Zeta", "alpha", "", "Home Address", "Beta"}
        << "Entry,\"Entry Icon\",Category,\"Category Icon\",Favorite,alpha,Beta,\"Home Address\",Untitled,Zeta,"
           "Note Entry";
}

void TestKeyloftCSVFormat::headerCells() {
    QFETCH(QStringList, labels);
    QFETCH(QString, header);
    QCOMPARE(KeyloftCSVFormat::headerCells(labels).join(u','), header);
}

void TestKeyloftCSVFormat::labelHeaders() {
    using KeyloftCSVFormat::LabelColumn;
    // Name, mode, masking; the header written; the label it reads back as.
    const QList<std::pair<LabelColumn, QString>> cases{
        {{"Notes", 0, false}, "Notes"},
        {{"Username", 0, false}, "Username [text]"}, // shares its name with the next
        {{"Username", 0, true}, "Username [text, masked]"},
        {{"2-Step Code", 6, true}, "2-Step Code [totp, masked]"},
        {{"2-Step Code", 0, false}, "2-Step Code [text]"},
        {{"Website", 7, false}, "Website [url]"},
        {{"Category", 0, false}, "Category [text]"},   // a reserved column's name
        {{"Odd [pin]", 0, false}, "Odd [pin] [text]"}, // ends like a qualifier
        {{"", 0, false}, "Untitled"},
    };
    // The headers are made from the complete list in one call: Username gets "[text]" just because
    // a second Username follows. Website gets "[url]" although its name occurs once, since its
    // mode is not 0.
    QList<LabelColumn> labels;
    QStringList expected;
    for (const auto& [label, header] : cases) {
        labels << label;
        expected << header;
    }
    const QStringList headers = KeyloftCSVFormat::labelHeaders(labels);
    QCOMPARE(headers, expected);
    // The last label is left out of the reading half: its empty name was written as Untitled, so
    // it can't read back as the empty text it started from.
    for (qsizetype i = 0; i + 1 < labels.size(); ++i) {
        const LabelColumn read = KeyloftCSVFormat::parseLabelHeader(headers.at(i));
        QCOMPARE(read.name, labels.at(i).name);
        // A bare header such as Notes carries no mode, and that absence stands for mode 0 here.
        QCOMPARE(read.mode.value_or(0), *labels.at(i).mode);
        QCOMPARE(read.masked, labels.at(i).masked);
    }
    // Bare names, and brackets that are no qualifier, name a label by name alone.
    for (const char* text : {"Home [work]", "A [text, hidden]", "B [url", "C[pin]", "D [pin, masked, x]"}) {
        const QString cell = QString::fromUtf8(text);
        // Both halves matter: the text in brackets must yield no mode, and it must also stay in
        // the name instead of being cut off.
        QVERIFY2(!KeyloftCSVFormat::parseLabelHeader(cell).mode &&
                     KeyloftCSVFormat::parseLabelHeader(cell).name == cell,
                 qPrintable(cell));
    }
}

void TestKeyloftCSVFormat::joinValues_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("keyloft");
    QTest::addColumn<QString>("plain");
    // In the Keyloft form a bar separates values, so a bar inside a value is written as "\|". The
    // plain form separates with line breaks and leaves bars as they are.
    QTest::newRow("one value with a bar") << QStringList{"a|b"} << "a\\|b"
                                          << "a|b";
    QTest::newRow("two values") << QStringList{"a|b", "c"} << "a\\|b|c"
                                << "a|b\nc";
    QTest::newRow("empty values left out") << QStringList{"", "a", "", "b"} << "a|b"
                                           << "a\nb";
    // A value of nothing but whitespace is held only until another value follows, which then
    // replaces it.
    QTest::newRow("blank gives way to a later value") << QStringList{" \t", "a"} << "a"
                                                      << "a";
    // The replacing value may itself be empty: the blank goes, nothing takes its place, and "a" is
    // left without a trailing separator.
    QTest::newRow("empty later value clears a blank") << QStringList{"a", " ", ""} << "a"
                                                      << "a";
    // With nothing after it, the blank is written out like any other value.
    QTest::newRow("last blank stays") << QStringList{"a", " "} << "a| "
                                      << "a\n ";
}

void TestKeyloftCSVFormat::joinValues() {
    QFETCH(QStringList, values);
    QFETCH(QString, keyloft);
    QFETCH(QString, plain);
    QCOMPARE(KeyloftCSVFormat::joinValues(values, true), keyloft);
    QCOMPARE(KeyloftCSVFormat::joinValues(values, false), plain);
}

void TestKeyloftCSVFormat::innerFields_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("values"); // empty: no value
    QTest::newRow("three values") << "a|b|c" << QStringList{"a", "b", "c"};
    QTest::newRow("escaped bar") << "a\\|b|c" << QStringList{"a|b", "c"};
    // A backslash is an escape only directly before a bar; elsewhere, also at the end of the cell,
    // it is ordinary text.
    QTest::newRow("other backslashes stay") << "a\\b|c\\" << QStringList{"a\\b", "c\\"};
    // The reader can't tell a value ending in a backslash from an escaped bar, so this cell gives
    // one value, not "a\" and "b".
    QTest::newRow("value ending with a backslash merges") << "a\\|b" << QStringList{"a|b"};
    // Reading stops at the first empty segment, so y is lost. Writing leaves empty values out,
    // which keeps this case from arising between joined values.
    QTest::newRow("empty segment ends the list") << "x||y" << QStringList{"x"};
    QTest::newRow("trailing bar") << "x|" << QStringList{"x"};
    // An empty first segment ends the list before it has a value, and the result is then absent,
    // not an empty list.
    QTest::newRow("leading bar: no value") << "|a" << QStringList{};
}

void TestKeyloftCSVFormat::innerFields() {
    QFETCH(QString, cell);
    QFETCH(QStringList, values);
    const std::optional<QStringList> parsed = parseStringForInnerFields(cell);
    // An empty expected list in the table stands for an absent result.
    QCOMPARE(parsed.has_value(), !values.isEmpty());
    if (parsed)
        QCOMPARE(*parsed, values);
}

void TestKeyloftCSVFormat::favorite_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("favorite");
    // Two rules meet here: a word beginning with y or t in either case, or a leading integer that
    // is not zero, as in "  +007".
    for (const char* yes : {"1", "yes", "Yes", "true", "T", "2", "  +007", "-1", "y"})
        QTest::newRow(yes) << QString::fromLatin1(yes) << true;
    // The quotes in the row name keep the empty and blank inputs visible in the test output.
    for (const char* no : {"0", "no", "false", "", "  ", "000", "+", "x1", "N"})
        QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(QString::fromLatin1(no))))
            << QString::fromLatin1(no) << false;
}

void TestKeyloftCSVFormat::favorite() {
    QFETCH(QString, cell);
    QFETCH(bool, favorite);
    QCOMPARE(favoriteValue(cell), favorite);
}
