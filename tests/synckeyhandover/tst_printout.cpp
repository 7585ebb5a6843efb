/*
 * Checks the sync key printout by reading it back instead of trusting the painter. One test prints
 * both halves to a PDF, loads that file again, decodes the QR codes from a rendered page and
 * searches its text. The other goes through the print dialog twice, first with the real dialog
 * rejected and then with scripted prompts that accept, and follows the outcome through a callback.
 */
#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "synckey/handover/OLQRGenerator.h"
#include "synckey/handover/OLSyncKeyPrintout.h"
#include "SyncKeyPayloads.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {
// The order matters: the PDF test sorts the decoded strings and compares them with first half then
// second half, so the first half has to sort before the second.
const QString FirstHalf = SyncKeyPayloads::halves().first();
const QString SecondHalf = SyncKeyPayloads::halves().last();
} // namespace

class TestPrintout : public QObject {
    Q_OBJECT

private slots:
    void codesReadBackFromThePdf_data();
    void codesReadBackFromThePdf();
    void printDialogCancelsOrPrints();
};

// Each row pairs a paper size with a different printer resolution, so the layout has to hold at
// both scales.
void TestPrintout::codesReadBackFromThePdf_data() {
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QPageSize::PageSizeId>("pageSize");
    QTest::newRow("A4, 300 dpi") << 300 << QPageSize::A4;
    QTest::newRow("Letter, 150 dpi") << 150 << QPageSize::Letter;
}

void TestPrintout::codesReadBackFromThePdf() {
    QFETCH(int, resolution);
    QFETCH(QPageSize::PageSizeId, pageSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("backup.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(resolution);
    printer.setPageSize(QPageSize(pageSize));
    const QDate date(2026, 12, 27);
    // Output file, resolution and page size are all set before this call, because the layout is
    // computed from the printer it is given.
    QVERIFY(OLSyncKeyPrintout::print(&printer, FirstHalf, SecondHalf, date));

    // The margins stay on the printer for its later jobs.
    QCOMPARE(printer.pageLayout().margins(QPageLayout::Point), QMarginsF(20, 0, 20, 20));

    QPdfDocument pdf;
    QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
    QCOMPARE(pdf.pageCount(), 1);
    const QSizeF points = pdf.pagePointSize(0);
    // PDF sizes are in points, 72 to the inch, so this renders at 150 dpi whatever the printer
    // resolution was. Letter, 612 x 792 points, becomes 1275 x 1650 pixels.
    const QImage page = pdf.render(0, (points * 150.0 / 72.0).toSize());
    QVERIFY(!page.isNull());
    page.save(TestSupport::artifactsDir() + QLatin1Char('/') +
              QStringLiteral("synckey-printout-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
    QStringList found = OLQRReader::readQRCodes(page);
    // The order in which the reader finds the codes is not part of the check, so it is sorted
    // away.
    found.sort();
    QCOMPARE(found, (QStringList{FirstHalf, SecondHalf}));
    const QString text = pdf.getAllText(0).text();
    QVERIFY2(text.contains(OLSyncKeyPrintout::dateText(date)), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("QR Code 1")));
    QVERIFY(text.contains(QStringLiteral("QR Code 2")));
}

void TestPrintout::printDialogCancelsOrPrints() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("never.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Empty means the callback has not run yet, which a plain bool could not tell apart from a
    // cancelled print.
    std::optional<bool> printed;
    OLSyncKeyPrintout::printWithDialog(&printer, nullptr, FirstHalf, SecondHalf, QDate::currentDate(),
                                       [&printed](bool done) { printed = done; });
    QTRY_VERIFY(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()));
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Print Backup Code"));
    // The call has returned while the dialog is still open, so the result can only come later
    // through the callback.
    QVERIFY(!printed);
    dialog->reject();
    QTRY_VERIFY(printed);
    QVERIFY(!*printed);
    QVERIFY(!QFile::exists(path));
    // The margins are on the printer even though nothing was printed.
    QCOMPARE(printer.pageLayout().margins(QPageLayout::Point), QMarginsF(20, 0, 20, 20));

    // Print in the dialog: the page is written.
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    prompts.addPrint(true);
    // Forget the earlier cancel, or the check below could pass or fail on an old answer.
    printed.reset();
    OLSyncKeyPrintout::printWithDialog(&printer, nullptr, FirstHalf, SecondHalf, QDate::currentDate(),
                                       [&printed](bool done) { printed = done; });
    // No waiting here: with scripted prompts the callback has run by the time the call returns.
    QVERIFY(printed && *printed);
    QCOMPARE(prompts.printTitles(), QStringList{"Print Backup Code"});
    QVERIFY(QFileInfo(path).size() > 0);
}

KEYLOFT_TEST_MAIN(TestPrintout)
#include "tst_printout.moc"
