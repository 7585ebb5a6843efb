/*
 * Checks how names of entries and attachments become names on disk. One test covers turning a text
 * into a single path component, the other finding a name that is still free in a folder. The first
 * needs no disk; the second fills a temporary folder before it asks.
 */
#include "export/ExportFileNames.h"
#include "ExportTests.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

void TestExportFileNames::component_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("component");

    QTest::newRow("plain") << "scan.pdf"
                           << "scan.pdf";
    QTest::newRow("spaces and unicode kept") << "Bank – Konto 1.pdf"
                                             << "Bank – Konto 1.pdf";
    QTest::newRow("hidden file kept") << ".profile"
                                      << ".profile";
    QTest::newRow("dot") << "."
                         << "_";
    QTest::newRow("two dots") << ".."
                              << "__";
    // Just "." and ".." have a meaning to the file system, so longer runs of dots pass unchanged.
    QTest::newRow("three dots are a name") << "..."
                                           << "...";
    QTest::newRow("slash") << "a/b"
                           << "a_b";
    QTest::newRow("absolute path") << "/etc/passwd"
                                   << "_etc_passwd";
    // Replacing the separators is enough to stop the climb: what is left is one component, and its
    // dots can stay.
    QTest::newRow("climbing") << "../../x"
                              << ".._.._x";
    QTest::newRow("backslash") << "..\\..\\x.txt"
                               << ".._.._x.txt";
    // The NUL is appended as a QChar because a C string literal would end at it.
    QTest::newRow("line break and NUL") << QString("a\nb") + QChar(0) + "c"
                                        << "a_b_c";
    // An empty name stays empty, so the caller has to supply a substitute.
    QTest::newRow("empty") << ""
                           << "";
    // The limit is 200 bytes with the extension included: 196 letters plus ".pdf".
    QTest::newRow("long name keeps its extension") << QString(300, u'x') + ".pdf" << QString(196, u'x') + ".pdf";
    // The limit counts UTF-8 bytes, not characters: this letter takes two, so 100 of them fill the
    // 200 bytes.
    QTest::newRow("long name of wide characters") << QString(150, QChar(0x00E9)) << QString(100, QChar(0x00E9));
}

void TestExportFileNames::component() {
    QFETCH(QString, name);
    QFETCH(QString, component);
    QCOMPARE(ExportFileNames::component(name), component);
}

void TestExportFileNames::uniqueNames_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("free") << QStringList{"other"} << "Card"
                          << "Card"
                          << "Card";
    QTest::newRow("taken once") << QStringList{"Card"} << "Card"
                                << "Card 1"
                                << "Card 1";
    // A folder gets its counter at the end, a file before the extension, so that its type is still
    // recognised.
    QTest::newRow("extension") << QStringList{"scan.pdf"} << "scan.pdf"
                               << "scan.pdf 1"
                               << "scan 1.pdf";
    QTest::newRow("counter runs on") << QStringList{"scan.pdf", "scan 1.pdf"} << "scan.pdf"
                                     << "scan.pdf 1"
                                     << "scan 2.pdf";
    // The "@" makes the test create a link to a missing target. QFile::exists follows links and
    // would call that name free, though it is taken.
    QTest::newRow("dangling link counts") << QStringList{"@README"} << "README"
                                          << "README 1"
                                          << "README 1";
    // A name put through QString::arg as the pattern would have its own "%1" replaced by the
    // counter.
    QTest::newRow("placeholders stay text") << QStringList{"%1 %2"} << "%1 %2"
                                            << "%1 %2 1"
                                            << "%1 %2 1";
}

void TestExportFileNames::uniqueNames() {
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QTemporaryDir folder;
    for (const QString& item : existing) {
        if (item.startsWith(u'@'))
            QVERIFY(QFile::link(folder.filePath("nowhere"), folder.filePath(item.mid(1))));
        else
            QVERIFY(QDir(folder.path()).mkdir(item));
    }
    // Both calls ask about the same folder. In the row "taken once" both answer "Card 1", so the
    // first call must not have created what it returned.
    QTEST(ExportFileNames::uniqueFolderName(folder.path(), name), "folderName");
    QTEST(ExportFileNames::uniqueFileName(folder.path(), name), "fileName");
}
