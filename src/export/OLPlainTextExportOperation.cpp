/*
 * Builds one text block per entry and streams the blocks into an ExportFile, which reaches its
 * final place through commit(). main() keeps a fixed order: start message, open, blocks, commit,
 * completion message, statistics. Each failure branch sends one failure message and returns, so a
 * run that fails reports neither completion nor statistics. block() is static and uses no state of
 * the operation, so it can be called apart from a run.
 */
#include "export/OLPlainTextExportOperation.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DataModelException.h"
#include "export/ExportFile.h"
#include "platform/foundation/Logging.h"

#include <QFileInfo>

namespace {
QString orElse(const QString& text, const QString& replacement) {
    return text.isEmpty() ? replacement : text;
}
} // namespace

void OLPlainTextExportOperation::main() {
    tellStarted(Delivery::Posted);
    const QUrl url = exportURL();
    const QString where = url.toDisplayString(QUrl::PreferLocalFile);
    // The file is written under a temporary name and put in place at the end: it can be
    // created when its folder takes a new file, and opened when nothing that is no writable
    // file stands at its place.
    ExportFile file(exportPath());
    if (!file.open()) {
        // exists() follows links and is false for a dangling one. The isSymLink() test sends that
        // case to the other branch, because something does stand at the path.
        if (!QFileInfo::exists(exportPath()) && !QFileInfo(exportPath()).isSymLink()) {
            qCWarning(lcExport).noquote()
                << QStringLiteral("ERROR: unable to create file at URL %1 for export").arg(where);
            exportFailedWithMessage(tr("Unable to create file at URL %1 for export").arg(where));
        } else {
            qCWarning(lcExport).noquote() << QStringLiteral("ERROR, unable to open file handle for URL %1, error: %2")
                                                 .arg(where, file.errorString());
            exportFailedWithMessage(
                tr("Unable to open file handle for url %1, error: %2").arg(where, file.errorString()));
        }
        return;
    }
    bool written = true;
    try {
        forEachEntry([](const Record& entry) { return block(entry); },
                     [&](const QByteArray& text) {
                         // The callback returns nothing that could stop the loop. After a failed
                         // write the remaining blocks are therefore dropped here, and the failure
                         // is reported after the loop.
                         if (written)
                             written = file.write(text);
                     });
    } catch (const DataModelException& exception) {
        exportFailedWithMessage(exception.reason());
        return;
    } catch (const std::exception& exception) {
        qCWarning(lcExport) << "An unexpected error occurred:" << exception.what();
        exportFailedWithMessage(QString::fromUtf8(exception.what()));
        return;
    }
    // The short circuit keeps commit() from running after a failed write, which would put an
    // incomplete text in place.
    if (!written || !file.commit()) {
        qCWarning(lcExport).noquote() << QStringLiteral("ERROR: unable to write the export file at URL %1").arg(where);
        exportFailedWithMessage(tr("Unable to write the export file at URL %1: %2").arg(where, file.errorString()));
        return;
    }
    tellCompleted(Delivery::Posted);
    reportStatistics(StatisticsAction);
}

QString OLPlainTextExportOperation::block(const Record& entry) {
    QString text = SeparatorLine;
    // Both values go into one arg() call, which substitutes in a single pass: an entry named "%2"
    // is written as it stands, where chained calls would replace it with the category.
    text += tr("Entry: %1\nCategory: %2\n")
                .arg(orElse(entry.name, tr("Unnamed Entry")), orElse(entry.categoryName, tr("Unnamed Category")));
    const QString unnamedLabel = entry.note ? tr("Note") : tr("Unnamed Field");
    for (const Field& field : entry.fields)
        text +=
            QStringLiteral("%1: %2\n").arg(orElse(field.label, unnamedLabel), orElse(field.value, tr("Blank Field")));
    text += u'\n';
    return text;
}

void OLPlainTextExportOperation::exportFailedWithMessage(const QString& message) {
    tellFailed(ExportException(ExportException::PlainTextExportFailed, message), Delivery::Posted);
}
